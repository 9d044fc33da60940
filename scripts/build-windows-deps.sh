#!/usr/bin/env bash
# Builds, once per machine, what the Windows program links that MinGW-w64 does not
# ship: Qt 6.4.2 (qtbase) from Debian's own source package, cross-compiled against the
# host's Qt tools. The result goes to a cache outside the checkout and is reused while
# this script (its recipe) is unchanged.
#
#   scripts/build-windows-deps.sh            builds what is missing, prints the prefix
#
# JORNEL_WINDEPS names the cache (default ~/.cache/jornel/mingw-deps).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${JORNEL_WINDEPS:-$HOME/.cache/jornel/mingw-deps}
src=$cache/src
jobs=$(nproc)
qt_prefix=$cache/qt-6.4.2

mkdir -p "$cache" "$src"

# Two runs at once would build into the same folders: the second waits for the first.
exec 9>"$cache/.lock"
if ! flock -n 9; then
  echo "Otra compilación de las dependencias de Windows está en marcha en $cache: esperando a que termine"
  flock 9
fi

# Debian's sources of the very packages the host uses: a deb-src line for the same
# suites as the system's own lines.
need_sources() {
  if ! apt-get source --print-uris "$1" >/dev/null 2>&1; then
    local list=/etc/apt/sources.list.d/jornel-src.sources
    if [[ ! -f $list ]]; then
      local SUDO=""
      [[ $(id -u) -eq 0 ]] || SUDO=sudo
      sed -n '/^Types:/,$p' /etc/apt/sources.list.d/debian.sources |
        sed 's/^Types: deb$/Types: deb-src/' | $SUDO tee "$list" >/dev/null
      $SUDO apt-get update -qq
    fi
  fi
}

fetch() {  # fetch PACKAGE: unpacks Debian's source into $src/PACKAGE, prints the folder
  local pkg=$1
  if [[ ! -f $src/$pkg.done ]]; then
    need_sources "$pkg"
    rm -rf "${src:?}/$pkg"
    mkdir -p "$src/$pkg"
    (cd "$src/$pkg" && apt-get source -qq "$pkg" >/dev/null)
    touch "$src/$pkg.done"
  fi
  find "$src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# A stage is done when its prefix holds the recipe it was built with: the hash of the
# stage's own text, so that changing one stage rebuilds only that one.
stage_recipe() { declare -f "$1" | sha256sum | cut -c1-16; }
stage_done() { [[ -f $2/.recipe && $(cat "$2/.recipe") == "$(stage_recipe "$1")" ]]; }

build_qt() {
  stage_done build_qt "$qt_prefix" && return 0
  local dir
  dir=$(fetch qt6-base)
  local b=$cache/build-qt
  rm -rf "$b" "$qt_prefix"
  echo "Compilando Qt 6.4.2 para Windows en $b (la primera vez, unos 40 minutos con dos núcleos)"
  # Only what the program and its tests use. The Debian source leaves out the
  # third-party wintab.h, so no tablet events; the Windows platform plugin of 6.4.2
  # needs OpenGL on (dynamic OpenGL: opengl32 comes with MinGW).
  cmake -S "$dir" -B "$b" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_EXE_LINKER_FLAGS_INIT= \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_INSTALL_PREFIX="$qt_prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_openssl=OFF -DINPUT_openssl=no \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_vulkan=OFF >"$cache/qt-configure.log" 2>&1 ||
    { tail -40 "$cache/qt-configure.log"; exit 1; }
  cmake --build "$b" -j"$jobs" >"$cache/qt-build.log" 2>&1 ||
    { tail -40 "$cache/qt-build.log"; exit 1; }
  cmake --install "$b" >/dev/null
  stage_recipe build_qt >"$qt_prefix/.recipe"
  rm -rf "$b"
}

build_qt
echo "$cache"
