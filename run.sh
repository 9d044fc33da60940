#!/usr/bin/env bash
# Installs what is missing, builds an optimised copy and starts Jornel on the demo data
# directory demo/. The first run makes it (jornel-demo) and starts with /A, which
# checks the tables' layouts; later runs just start the program there.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh --gui
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
bin="$PWD/$build/source/shell"
first=()
if [[ ! -d demo ]]; then
  if ! "$bin/jornel-demo" demo; then
    rm -rf demo
    exit 1
  fi
  first=(/A)
fi
cd demo
exec "$bin/jornel" "${first[@]}" "$@"
