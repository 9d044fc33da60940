#!/usr/bin/env bash
# Runs every libFuzzer target (fuzz/) for SECONDS each (60 by default) with
# AddressSanitizer and UndefinedBehaviorSanitizer, starting from the seeds in
# fuzz/seeds and the corpus kept in build/fuzz/corpus. Exits non-zero on a crash, a
# hang or a sanitizer report; the input that caused it is kept in build/fuzz/crashes.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh --fuzz
seconds=${1:-60}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DJORNEL_SANITIZE=ON -DJORNEL_FUZZ=ON -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
targets=(fuzz_dbf fuzz_cdx_page fuzz_cdx_tree fuzz_expr fuzz_ini)
nice cmake --build "$build" -j2 --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  log="$build/$t.log"
  max_len=4096
  [[ $t == fuzz_cdx_tree ]] && max_len=16384
  if "$build/fuzz/$t" "$corpus" "fuzz/seeds/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=$max_len -artifact_prefix="$crashes/" -print_final_stats=1 \
      >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "$t: ${runs:-?} executions in ${seconds} s, nothing found"
  else
    echo "$t: FAILED, see $log (the input is in $crashes)"
    grep -m5 -E 'ERROR|SUMMARY|runtime error|deadly signal|timeout' "$log" || true
    status=1
  fi
done
exit $status
