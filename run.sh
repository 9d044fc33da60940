#!/usr/bin/env bash
# Installs what is missing, builds an optimised copy and starts Jornel.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh --gui
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
if [[ -x "$build/source/shell/jornel" ]]; then
  mkdir -p demo
  first=()
  [[ -e demo/.jornel-demo ]] || first=(/A)
  cd demo
  exec "../$build/source/shell/jornel" "${first[@]}" "$@"
fi
exec "$build/source/platform/jornel-dbf" "$@"
