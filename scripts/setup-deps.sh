#!/usr/bin/env bash
# Installs the Debian packages that Jornel needs. Without options: what building and
# running the program need (./run.sh, ./run.sh --check, stress.sh), nothing more, so a
# user's machine gets no test server. Each option adds what one more command needs:
#   --test      the tests (./test.sh): googletest, Google Benchmark (the test build
#               builds the benchmarks too), the mail servers the mail tests start on
#               loopback, and the tools that read back what the program writes
#   --bench     the benchmarks (bench.sh)
#   --package   the Debian package (package.sh)
#   --gui       a virtual display for the screenshot tests
#   --windows   the Windows cross build and Wine (windows-test.sh)
#   --fuzz      the fuzz targets (fuzz.sh)
# Only calls apt-get when something is missing, so a prepared machine starts at once.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache mold
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # lrelease compiles the program's own Spanish for Qt's dialogs into it.
  qt6-l10n-tools
  libzip-dev zlib1g-dev libcurl4-openssl-dev
  fonts-liberation tango-icon-theme
  # Spanish texts for Qt's own print dialogs.
  qt6-translations-l10n
)
for option in "$@"; do
  case "$option" in
    --test)
      packages+=(
        libgtest-dev libgmock-dev googletest libbenchmark-dev
        # Real mail servers on loopback for the mail tests, and the certificate they
        # show. The tests start their own: the system's services stay off (below).
        python3-aiosmtpd dovecot-pop3d openssl
        # Printouts, calendars and archives read back by independent readers.
        poppler-utils python3-icalendar unzip
      ) ;;
    --bench) packages+=(libbenchmark-dev) ;;
    # cpack's DEB generator finds the dependencies with dpkg-shlibdeps.
    --package) packages+=(dpkg-dev) ;;
    --gui) packages+=(xvfb xauth) ;;
    # The Windows cross build and Wine to run it (windows-test.sh); wine64 runs
    # 64-bit programs where no 32-bit Wine is installed. googletest's sources are
    # built for Windows, and the host's tools test with it too. zlib for MinGW goes
    # into the Windows libzip (scripts/build-windows-deps.sh); NSIS makes the
    # installer (package.sh --windows).
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 libgtest-dev libgmock-dev googletest libz-mingw-w64-dev nsis) ;;
    # The fuzz targets (fuzz.sh) are built with clang and its libFuzzer runtime; the
    # tests and the program do not need them.
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    *) echo "setup-deps.sh: opción desconocida: $option" >&2; exit 2 ;;
  esac
done

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  if ! installed "$p" && [[ " ${missing[*]} " != *" $p "* ]]; then missing+=("$p"); fi
done
((${#missing[@]})) || exit 0

echo "Instalando paquetes: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

# dovecot installed here is only a program for the tests to start on loopback: the
# install must not start it, nor leave it enabled, as the system's mail server
# listening on the network.
new_dovecot=0
if [[ " ${missing[*]} " == *" dovecot-pop3d "* ]] && ! installed dovecot-core; then new_dovecot=1; fi
policy=/usr/sbin/policy-rc.d
own_policy=0
cleanup() { if ((own_policy)); then $SUDO rm -f "$policy"; fi; }
trap cleanup EXIT
if ((new_dovecot)) && [[ ! -e $policy ]]; then
  # Debian's maintainer scripts ask this file before starting a service; 101 = no.
  own_policy=1
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
  $SUDO chmod 755 "$policy"
fi

$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

if ((new_dovecot)); then
  if command -v systemctl >/dev/null 2>&1; then
    $SUDO systemctl disable --now dovecot.service dovecot.socket >/dev/null 2>&1 || true
  fi
  if command -v update-rc.d >/dev/null 2>&1; then
    $SUDO update-rc.d dovecot disable >/dev/null 2>&1 || true
  fi
  # Started by an init system that asked no policy (a container's own): stopped.
  if command -v service >/dev/null 2>&1; then
    $SUDO service dovecot stop >/dev/null 2>&1 || true
  fi
  echo "dovecot instalado para las pruebas; el servicio del sistema queda parado y desactivado."
fi
