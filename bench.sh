#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them (all, or the one named with its flags).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh --bench
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJORNEL_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
if [[ $# -gt 0 ]]; then
  name=$1; shift
  exec "$build/bench/$name" "$@"
fi
for b in "$build"/bench/*_bench; do "$b"; done
