#!/usr/bin/env bash
# Runs every libFuzzer target (fuzz/) with AddressSanitizer and UndefinedBehaviorSanitizer,
# one after the other, starting from the seeds in fuzz/seeds and the corpus kept in
# build/fuzz/corpus:
#   ./fuzz.sh [SECONDS]          each target for SECONDS (60 by default)
#   ./fuzz.sh --runs N           each target for N executions
#   ./fuzz.sh ... TARGET...      only the targets named (fuzz_dbf, fuzz_ini...)
# Exits non-zero on a crash, a hang or a sanitizer report; the input that caused it is
# kept in build/fuzz/crashes/TARGET.
set -euo pipefail
cd "$(dirname "$0")"
usage() { echo "usage: $0 [SECONDS | --runs N] [TARGET...]" >&2; exit 2; }
seconds=60
runs=
if [[ ${1:-} == --runs ]]; then
  [[ ${2:-} =~ ^[0-9]+$ ]] || usage
  runs=$2
  shift 2
elif [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
all=(fuzz_dbf fuzz_cdx_page fuzz_cdx_tree fuzz_expr fuzz_ini fuzz_date fuzz_cnc fuzz_errores)
targets=("${@:-${all[@]}}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "unknown target: $t" >&2; usage; }
done
./scripts/setup-deps.sh --fuzz
build=$PWD/build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DJORNEL_SANITIZE=ON -DJORNEL_FUZZ=ON -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
nice cmake --build "$build" -j2 --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if [[ -n $runs ]]; then limit=(-runs="$runs"); else limit=(-max_total_time="$seconds"); fi
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  log="$build/$t.log"
  # Long enough for what each reads: a damaged index of a small diary, or a short text.
  case $t in
    fuzz_cdx_tree) max_len=16384 ;;
    fuzz_dbf | fuzz_cdx_page) max_len=4096 ;;
    *) max_len=1024 ;;
  esac
  dict=()
  [[ -f fuzz/dict/$t.dict ]] && dict=(-dict="$PWD/fuzz/dict/$t.dict")
  start=$SECONDS
  if nice "$build/fuzz/$t" "$corpus" "$PWD/fuzz/seeds/$t" "${limit[@]}" "${dict[@]}" -timeout=10 \
      -rss_limit_mb=2048 -max_len=$max_len -artifact_prefix="$crashes/" -print_final_stats=1 \
      >"$log" 2>&1; then
    done=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    echo "$t: ${done:-?} executions in $((SECONDS - start)) s, nothing found"
  else
    echo "$t: FAILED, see $log (the input is in $crashes)"
    grep -m5 -E 'ERROR|SUMMARY|runtime error|deadly signal|timeout' "$log" || true
    status=1
  fi
done
exit $status
