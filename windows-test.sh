#!/usr/bin/env bash
# Builds the layers below Qt (the table engine, the datasets, jornel-dbf) for 64-bit
# Windows with MinGW-w64 and runs their tests under Wine; then passes a table and its
# index between the Windows and the Linux jornel-dbf, both ways, and compares the
# files each system wrote byte for byte.
#
#   ./windows-test.sh              the layers below Qt and the exchange
#   ./windows-test.sh --programa   also the whole program: Qt, libzip and curl for
#                                  Windows (scripts/build-windows-deps.sh, built once per
#                                  machine), every target cross-built, every test
#                                  program under Wine, the start check on a demo folder,
#                                  the reports against Linux's, a Linux and a Windows
#                                  seat on one folder (JORNEL_WINDOWS_PROGRAM=1 likewise)
set -euo pipefail
cd "$(dirname "$0")"
program=${JORNEL_WINDOWS_PROGRAM:-0}
[[ ${1:-} == --programa ]] && program=1
./scripts/setup-deps.sh --windows
start=$SECONDS

root=$PWD
build=build/windows
host=$build/host
jobs=$(nproc)

# Wine in a prefix of its own inside the build folder, with no display and quiet.
export WINEPREFIX=$root/$build/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || true)
[[ -n $wine ]] || wine=/usr/lib/wine/wine64  # Debian 12 keeps it out of PATH
[[ -x $wine ]] || wine=$(command -v wine)
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DJORNEL_QT=OFF -DJORNEL_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >/dev/null
cmake --build "$build" -j"$jobs"
# The Linux side of the exchange: jornel-dbf and the seats, without Qt.
cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJORNEL_QT=OFF -DJORNEL_BENCH=OFF \
  >/dev/null
cmake --build "$host" -j"$jobs" --target jornel-dbf test_cli

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "Preparando Wine en $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
fi

# ------------------------------------------------------------------ tests under Wine
mkdir -p "$build/logs"
run=0
skipped=0
failed=()
# wine_test FOLDER NAME [ARGS...]: runs FOLDER/NAME.exe under Wine, counts its tests
# and skips, and prints why each skip happened and what failed.
wine_test() {
  local dir=$1 t=$2
  shift 2
  local log=$build/logs/$t.log
  local t0=$SECONDS status
  if (cd "$dir" && "$wine" "./$t.exe" "$@") >"$log" 2>&1; then
    status=ok
  else
    status=FALLO
    failed+=("$t")
  fi
  local n s
  n=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log")
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$log")
  run=$((run + ${n:-0}))
  skipped=$((skipped + ${s:-0}))
  echo "$t.exe: $status, ${n:-?} pruebas, ${s:-0} omitidas ($((SECONDS - t0)) s)"
  # Every skip says why (the Windows programs end their lines in CR LF).
  tr -d '\r' <"$log" | grep -A1 ': Skipped$' | grep -v -e ': Skipped$' -e '^--$' |
    sed 's/^/  omitida: /' || true
  if [[ $status != ok ]]; then
    tr -d '\r' <"$log" | grep -B2 -A12 -e 'Failure$' -e 'FAILED' -e 'Unhandled' | head -150 || true
  fi
}
for t in test_port test_dbf test_expr test_cdx test_dataset test_cli; do
  wine_test "$build/tests" "$t"
done

# ------------------------------------------- one table, both systems, both directions
ex=$root/$build/exchange
rm -rf "$ex"
mkdir -p "$ex/win" "$ex/linux"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
win_cli() { (cd "$build/tests" && "$wine" ./test_cli.exe "$@"); }
win_dbf() { "$wine" "$build/source/platform/jornel-dbf.exe" "$@"; }
linux_cli() { "$host/tests/test_cli" "$@"; }
linux_dbf() { "$host/source/platform/jornel-dbf" "$@"; }
# The same tags as tests/platform/cli/cli_exchange_test.cpp.
tags=("NOMBRE=Upper(Nombre)" "ALTA=Dtos(Alta)+Nombre" "OVEJAS=Ovejas")
W=$(winpath "$ex/win")
exchange_ok=yes
step() {
  local what=$1
  shift
  if ! "$@" >"$ex/step.out" 2>&1; then
    echo "intercambio: FALLO en: $what"
    cat "$ex/step.out"
    exchange_ok=no
  fi
}
same_files() {
  # Bytes 1-3 of a table are the date of its last change: the rest must be equal.
  step "$1: la tabla de Windows y la de Linux son iguales" \
    cmp -i 4 "$ex/win/Cambio.dat" "$ex/linux/Cambio.dat"
  step "$1: la versión de las tablas es la misma" \
    cmp -n 1 "$ex/win/Cambio.dat" "$ex/linux/Cambio.dat"
  step "$1: el índice de Windows y el de Linux son iguales" \
    cmp "$ex/win/Cambio.ind" "$ex/linux/Cambio.ind"
}

step "Windows escribe la tabla" win_cli --jornel-seat=exchange_write "$W"
step "jornel-dbf.exe crea el índice" win_dbf index "$W\\Cambio.dat" "$W\\Cambio.ind" "${tags[@]}"
step "Linux escribe la tabla" linux_cli --jornel-seat=exchange_write "$ex/linux"
step "jornel-dbf crea el índice" \
  linux_dbf index "$ex/linux/Cambio.dat" "$ex/linux/Cambio.ind" "${tags[@]}"
same_files "recién escritas"
step "jornel-dbf (Linux) comprueba lo escrito en Windows" \
  linux_dbf check "$ex/win/Cambio.dat" "$ex/win/Cambio.ind"
step "jornel-dbf.exe (Wine) comprueba lo escrito en Linux" \
  win_dbf check "Z:$ex/linux/Cambio.dat" "Z:$ex/linux/Cambio.ind"
step "Linux cambia la tabla escrita en Windows" linux_cli --jornel-seat=exchange_update "$ex/win"
step "Windows cambia la tabla escrita en Linux" win_cli --jornel-seat=exchange_update \
  "$(winpath "$ex/linux")"
step "jornel-dbf.exe (Wine) comprueba lo cambiado en Linux" \
  win_dbf check "$W\\Cambio.dat" "$W\\Cambio.ind"
step "jornel-dbf (Linux) comprueba lo cambiado en Windows" \
  linux_dbf check "$ex/linux/Cambio.dat" "$ex/linux/Cambio.ind"
same_files "cambiadas en el otro sistema"

# ------------------------------------------------------------ the whole program (Qt)
program_ok=yes
if ((program)); then
  . scripts/windows-program.sh
else
  program_note="no pedido (./windows-test.sh --programa)"
fi

echo
echo "Windows (Wine): $run pruebas ejecutadas, $skipped omitidas; intercambio de tablas" \
  "entre Windows y Linux: $([[ $exchange_ok == yes ]] && echo correcto || echo FALLO);" \
  "programa entero: $program_note ($((SECONDS - start)) s)"
if ((${#failed[@]})) || [[ $exchange_ok != yes ]] || [[ $program_ok != yes ]]; then
  ((${#failed[@]})) && echo "Fallaron: ${failed[*]} (registros en $build/logs)"
  exit 1
fi
