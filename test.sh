#!/usr/bin/env bash
# Installs what is missing, builds everything (with AddressSanitizer and
# UndefinedBehaviorSanitizer) including the benchmarks, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh --test
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJORNEL_SANITIZE=ON -DJORNEL_PCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build"
# Twice as many test programs as cores: several of them spend seconds waiting on
# purpose (lock time-outs, the live view's ticks, seats started as processes).
ctest --output-on-failure -j"$(( $(nproc) * 2 ))" --timeout 900
