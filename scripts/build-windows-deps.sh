#!/usr/bin/env bash
# Builds, once per machine, what the Windows program links that MinGW-w64 does not
# ship: Qt 6.4.2 (qtbase), libzip and curl from Debian's own source packages,
# cross-compiled (Qt against the host's Qt tools). The result goes to a cache outside
# the checkout and each part is reused while its recipe in this script is unchanged.
#
#   scripts/build-windows-deps.sh            builds what is missing, prints the prefixes
#                                            (for CMAKE_PREFIX_PATH, separated by ";")
#   scripts/build-windows-deps.sh libzip     builds only the parts named (qt libzip curl)
#   scripts/build-windows-deps.sh --check    builds nothing: prints the prefixes when every
#                                            part is built with its current recipe, else
#                                            says which is missing and exits 1
#
# JORNEL_WINDEPS names the cache (default ~/.cache/jornel/mingw-deps).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${JORNEL_WINDEPS:-$HOME/.cache/jornel/mingw-deps}
src=$cache/src
jobs=$(nproc)
qt_prefix=$cache/qt-6.4.2
zip_prefix=$cache/libzip
curl_prefix=$cache/curl
mingw=/usr/x86_64-w64-mingw32

# A stage is done when its prefix holds the recipe it was built with: the hash of the
# stage's own text, so that changing one stage rebuilds only that one.
stage_recipe() { declare -f "$1" | sha256sum | cut -c1-16; }
stage_done() { [[ -f $2/.recipe && $(cat "$2/.recipe") == "$(stage_recipe "$1")" ]]; }

mkdir -p "$cache" "$src"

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
    (cd "$src/$pkg" && apt-get source -qq "$pkg" >"$src/$pkg.log" 2>&1) ||
      { cat "$src/$pkg.log"; exit 1; }
    touch "$src/$pkg.done"
  fi
  find "$src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

build_qt() {
  stage_done build_qt "$qt_prefix" && return 0
  local dir
  dir=$(fetch qt6-base)
  local b=$cache/build-qt
  # Only what the program and its tests use. The Debian source leaves out the
  # third-party wintab.h, so no tablet events; the Windows platform plugin of 6.4.2
  # needs OpenGL on (dynamic OpenGL: opengl32 comes with MinGW).
  local options=(
    -DCMAKE_EXE_LINKER_FLAGS_INIT=
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DCMAKE_INSTALL_PREFIX="$qt_prefix"
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_openssl=OFF -DINPUT_openssl=no
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_vulkan=OFF
  )
  # A build cut short (a session or a machine stopped) goes on where it stopped: the
  # folder is kept while it was configured with these options and this toolchain.
  local configured
  configured=$( (printf '%s\n' "${options[@]}"; cat "$root/cmake/mingw-w64.cmake") | sha256sum | cut -c1-16)
  if [[ ! -f $b/.jornel-configured || $(cat "$b/.jornel-configured") != "$configured" ]]; then
    rm -rf "$b"
    echo "Configurando Qt 6.4.2 para Windows en $b"
    cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      "${options[@]}" >"$cache/qt-configure.log" 2>&1 ||
      { tail -40 "$cache/qt-configure.log"; exit 1; }
    echo "$configured" >"$b/.jornel-configured"
  fi
  rm -rf "$qt_prefix"
  echo "Compilando Qt 6.4.2 para Windows en $b (la primera vez, unos 40 minutos con dos núcleos)"
  cmake --build "$b" -j"$jobs" >>"$cache/qt-build.log" 2>&1 ||
    { tail -40 "$cache/qt-build.log"; exit 1; }
  cmake --install "$b" >/dev/null
  stage_recipe build_qt >"$qt_prefix/.recipe"
  rm -rf "$b"
}

# cross_cmake SOURCE BUILD PREFIX NAME OPTIONS...: configures, builds and installs a
# CMake project as a DLL for Windows; its log is NAME-build.log in the cache.
cross_cmake() {
  local dir=$1 b=$2 prefix=$3 log=$cache/$4-build.log
  shift 4
  cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_EXE_LINKER_FLAGS_INIT= -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$log" 2>&1 &&
    cmake --build "$b" -j"$jobs" >>"$log" 2>&1 &&
    cmake --install "$b" >>"$log" 2>&1 ||
    { tail -40 "$log"; exit 1; }
}

# libzip as a DLL with zlib inside it (Debian's zlib for MinGW, static), so that the
# program ships one DLL for it; no encryption, no bzip2 or xz: the backups are plain
# deflated archives.
build_libzip() {
  stage_done build_libzip "$zip_prefix" && return 0
  local dir
  dir=$(fetch libzip)
  local b=$cache/build-libzip
  rm -rf "$b" "$zip_prefix"
  echo "Compilando libzip para Windows"
  cross_cmake "$dir" "$b" "$zip_prefix" libzip \
    -DZLIB_INCLUDE_DIR=$mingw/include -DZLIB_LIBRARY=$mingw/lib/libz.a \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  stage_recipe build_libzip >"$zip_prefix/.recipe"
  rm -rf "$b"
}

# libcurl as a DLL with Windows' own TLS (Schannel): the server's certificate is
# checked against the Windows store, so no OpenSSL and no certificate bundle ship with
# the program (nor a path of this machine's bundle inside the DLL). Only the mail's
# protocols (SMTP and POP3, with their TLS forms) and HTTP, which Debian's patched
# source cannot leave out (the SMTP and POP3 code calls a function of HTTP's).
build_curl() {
  stage_done build_curl "$curl_prefix" && return 0
  local dir
  dir=$(fetch curl)
  local b=$cache/build-curl
  rm -rf "$b" "$curl_prefix"
  echo "Compilando curl para Windows"
  local off=()
  for p in DICT FILE FTP GOPHER IMAP LDAP LDAPS MQTT RTSP SMB TELNET TFTP; do
    off+=("-DCURL_DISABLE_$p=ON")
  done
  cross_cmake "$dir" "$b" "$curl_prefix" curl \
    -DCURL_ENABLE_SSL=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_DISABLE_HTTP_AUTH=ON \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF \
    -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_HSTS=ON \
    -DCURL_DISABLE_DOH=ON -DCURL_DISABLE_NETRC=ON -DENABLE_UNIX_SOCKETS=OFF \
    "${off[@]}" -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
  stage_recipe build_curl >"$curl_prefix/.recipe"
  rm -rf "$b"
}

if [[ ${1:-} == --check ]]; then
  missing=()
  stage_done build_qt "$qt_prefix" || missing+=("Qt ($qt_prefix)")
  stage_done build_libzip "$zip_prefix" || missing+=("libzip ($zip_prefix)")
  stage_done build_curl "$curl_prefix" || missing+=("curl ($curl_prefix)")
  if ((${#missing[@]})); then
    echo "faltan en la caché, o su receta ha cambiado: ${missing[*]}"
    exit 1
  fi
  echo "$qt_prefix;$zip_prefix;$curl_prefix"
  exit 0
fi

# Two runs at once would build into the same folders: the second waits for the first.
exec 9>"$cache/.lock"
if ! flock -n 9; then
  echo "Otra compilación de las dependencias de Windows está en marcha en $cache: esperando a que termine"
  flock 9
fi

stages=("$@")
((${#stages[@]})) || stages=(qt libzip curl)
for stage in "${stages[@]}"; do
  case "$stage" in
    qt) build_qt ;;
    libzip) build_libzip ;;
    curl) build_curl ;;
    *) echo "Parte desconocida: $stage (qt, libzip o curl)" >&2; exit 2 ;;
  esac
done
echo "$qt_prefix;$zip_prefix;$curl_prefix"
