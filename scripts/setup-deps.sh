#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Jornel need.
# Only calls apt-get when something is missing, so a prepared machine starts at once.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache mold
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libzip-dev zlib1g-dev unzip libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation tango-icon-theme
  # Real mail servers on loopback for the mail tests, and the certificate they show.
  python3-aiosmtpd dovecot-pop3d openssl
  # Printouts read back as text in the tests; Spanish texts for Qt's own print dialogs.
  poppler-utils qt6-translations-l10n
  # An independent reader of the calendar files the program writes, in the tests.
  python3-icalendar
  # The Debian package (package.sh): cpack's DEB generator finds the dependencies
  # with dpkg-shlibdeps.
  dpkg-dev
)
for option in "$@"; do
  case "$option" in
    --gui) packages+=(xvfb xauth) ;;
    # The Windows cross build and Wine to run it (windows-test.sh); wine64 runs
    # 64-bit programs where no 32-bit Wine is installed. zlib for MinGW goes into the
    # Windows libzip (scripts/build-windows-deps.sh); NSIS makes the installer
    # (package.sh --windows).
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev nsis) ;;
    # The fuzz targets (fuzz.sh) are built with clang and its libFuzzer runtime; the
    # tests and the program do not need them.
    --fuzz) packages+=(clang libclang-rt-dev) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Instalando paquetes: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
