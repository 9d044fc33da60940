#!/usr/bin/env bash
# Builds the Debian package of Jornel (the program, its desktop entry and icon,
# jornel-dbf, jornel-cni, jornel-report and jornel-demo) from an optimised build in
# build/release, and leaves jornel_VERSION_ARCH.deb in the checkout's folder.
#
#   ./package.sh
#   sudo apt install ./jornel_*.deb     # installs it with what it needs
#   sudo apt remove jornel              # removes it
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh --package
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
nice cmake --build "$build" -j"${JOBS:-2}" --target jornel jornel-dbf jornel-cni jornel-report jornel-demo jornel-icono
(cd "$build" && cpack -G DEB)
mv "$build"/jornel_*.deb .
ls -l jornel_*.deb
