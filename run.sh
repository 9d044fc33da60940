#!/usr/bin/env bash
# Installs what is missing, builds an optimised copy and starts Jornel on the demo data
# directory demo/. The first run makes it (jornel-demo) and starts with /A, which
# checks the tables' layouts; later runs just start the program there.
#
# ./run.sh --check does the same without a display or a person: a fresh demo folder in
# a temporary place, the program started there with /A on the offscreen platform; it
# succeeds only when the main window showed the day view with the demo's entries and
# the program ended cleanly.
set -euo pipefail
cd "$(dirname "$0")"
check=0
if [[ "${1:-}" == "--check" ]]; then
  check=1
  shift
fi
./scripts/setup-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
bin="$PWD/$build/source/shell"

if ((check)); then
  demo=$(mktemp -d)
  trap 'rm -rf "$demo"' EXIT
  "$bin/jornel-demo" "$demo/demo"
  cd "$demo/demo"
  status=0
  QT_QPA_PLATFORM=offscreen JORNEL_START_CHECK=1 timeout 300 "$bin/jornel" /A || status=$?
  if ((status != 0)); then
    echo "run.sh --check: el programa terminó con el código $status" >&2
    exit 1
  fi
  echo "run.sh --check: correcto"
  exit 0
fi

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
