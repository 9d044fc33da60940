#!/usr/bin/env bash
# Builds the Debian package of Jornel (the program, its desktop entry and icon,
# jornel-dbf, jornel-cni, jornel-report and jornel-demo) from an optimised build in
# build/release, and leaves jornel_VERSION_ARCH.deb in the checkout's folder.
#
#   ./package.sh
#   sudo apt install ./jornel_*.deb     # installs it with what it needs
#   sudo apt remove jornel              # removes it
#
#   ./package.sh --windows              builds jornel-setup-VERSION.exe here: the Windows
#                                       installer (NSIS), cross-built with MinGW-w64
#                                       against scripts/build-windows-deps.sh's cache
set -euo pipefail
cd "$(dirname "$0")"
if [[ ${1:-} == --windows ]]; then
  ./scripts/setup-deps.sh --windows
  prefixes=$(scripts/build-windows-deps.sh | tail -n 1)
  build=build/windows-release
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DJORNEL_MINGW_DLL_RUNTIME=ON -DCMAKE_PREFIX_PATH="$prefixes" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
  nice cmake --build "$build" -j"${JOBS:-2}" --target jornel jornel-dbf jornel-cni jornel-report jornel-demo
  (cd "$build" && cpack -G NSIS)
  mv "$build"/jornel-setup-*.exe .
  ls -l jornel-setup-*.exe
  exit 0
fi
./scripts/setup-deps.sh --package
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
nice cmake --build "$build" -j"${JOBS:-2}" --target jornel jornel-dbf jornel-cni jornel-report jornel-demo jornel-icono
(cd "$build" && cpack -G DEB)
mv "$build"/jornel_*.deb .
ls -l jornel_*.deb
