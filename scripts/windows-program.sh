# The whole program for Windows, read by windows-test.sh (--programa), which gives it
# $wine, $root, $build, wine_test and the counters: cross-builds every target against
# the Windows Qt, libzip and curl of scripts/build-windows-deps.sh and checks it under
# Wine. Sets program_ok (yes/no) and program_note (what it found, for the last line).

program_fail() {
  echo "programa entero: FALLO en: $1"
  program_ok=no
}

prefixes=$(scripts/build-windows-deps.sh | tail -n 1)
IFS=';' read -r qt_prefix zip_prefix curl_prefix <<<"$prefixes"
qtb=$build-qt
echo "Compilando el programa entero para Windows en $qtb"
t0=$SECONDS
cmake -S . -B "$qtb" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DJORNEL_MINGW_DLL_RUNTIME=ON -DCMAKE_PREFIX_PATH="$prefixes" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DJORNEL_BENCH=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" >"$build/logs/program-configure.log" 2>&1 ||
  { tail -30 "$build/logs/program-configure.log"; exit 1; }
nice -n 5 cmake --build "$qtb" -j"$jobs"
echo "Compilación para Windows: $((SECONDS - t0)) s"
# The Linux side: the same programs, for the reports and the seat on the shared folder.
linux=build/release
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJORNEL_TESTS=OFF -DJORNEL_BENCH=OFF >/dev/null
nice -n 5 cmake --build "$linux" -j"$jobs" --target jornel jornel-demo jornel-report jornel-dbf
# The Linux seat is the tests' own program, as ./test.sh builds it.
linux_tests=build/test
if [[ ! -f $linux_tests/build.ninja ]]; then
  cmake -S . -B "$linux_tests" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJORNEL_SANITIZE=ON \
    -DJORNEL_PCH=ON >/dev/null
fi
nice -n 5 cmake --build "$linux_tests" -j"$jobs" --target test_qt_diary

# The Qt, libzip and curl DLLs and the MinGW runtime are found through WINEPATH, Qt's
# plugins (platforms\qoffscreen.dll among them) through QT_PLUGIN_PATH.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
mingw_gcc=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
WINEPATH="$(winpath "$qt_prefix/bin");$(winpath "$zip_prefix/bin");$(winpath "$curl_prefix/bin")"
WINEPATH+=";$(winpath "$mingw_gcc");$(winpath /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
export QT_PLUGIN_PATH
QT_PLUGIN_PATH=$(winpath "$qt_prefix/plugins")
export QT_QPA_PLATFORM=offscreen

# ------------------------------------------------------------ every test program
for exe in "$qtb"/tests/test_*.exe; do
  wine_test "$qtb/tests" "$(basename "$exe" .exe)" --gtest_brief=1
done

# ---------------------------------------------- the demo folder and the start check
pw=$root/$build/programa
rm -rf "$pw"
mkdir -p "$pw"
win_bin=$root/$qtb/source/shell
if ! "$wine" "$win_bin/jornel-demo.exe" "$(winpath "$pw/demo")" >"$pw/demo.log" 2>&1; then
  program_fail "jornel-demo.exe no hizo la carpeta de demostración"
  cat "$pw/demo.log"
fi
cp -r "$pw/demo" "$pw/demo-linux"
start_check() {  # start_check FOLDER PROGRAM...: seconds to the day view, or fails
  local dir=$1
  shift
  local t=$EPOCHREALTIME status=0
  (cd "$dir" && JORNEL_START_CHECK=1 timeout 300 "$@" /A) >"$dir.start.log" 2>&1 || status=$?
  if ((status != 0)); then
    cat "$dir.start.log"
    return 1
  fi
  awk -v a="$t" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'
}
if win_s=$(start_check "$pw/demo" "$wine" "$win_bin/jornel.exe"); then
  echo "jornel.exe /A (Wine): vista del día con las anotaciones de la demostración en $win_s s"
else
  program_fail "jornel.exe /A no pasó la comprobación de arranque"
fi
if linux_s=$(start_check "$pw/demo-linux" "$root/$linux/source/shell/jornel"); then
  echo "jornel /A (Linux): $linux_s s"
fi

# ----------------------------------------------- the reports, the same text on both
hoy=$(date +%d/%m/%y)
desde=$(date -d '-60 days' +%d/%m/%y)
hasta=$(date -d '+60 days' +%d/%m/%y)
report() {  # report SYSTEM NAME ARGS...
  local sys=$1 name=$2
  shift 2
  if [[ $sys == windows ]]; then
    (cd "$pw/demo" && "$wine" "$root/$qtb/source/platform/jornel-report.exe" "$@" \
      --pdf "$(winpath "$pw/$name-windows.pdf")")
  else
    (cd "$pw/demo" && "$root/$linux/source/platform/jornel-report" "$@" --pdf "$pw/$name-linux.pdf")
  fi
}
for sys in windows linux; do
  report $sys pendientes pendientes --hasta "$hasta" >"$pw/report.log" 2>&1 ||
    program_fail "jornel-report pendientes ($sys)"
  report $sys general general --desde "$desde" --hasta "$hasta" >>"$pw/report.log" 2>&1 ||
    program_fail "jornel-report general ($sys)"
done
for name in pendientes general; do
  if [[ -f $pw/$name-windows.pdf && -f $pw/$name-linux.pdf ]]; then
    pdftotext -layout "$pw/$name-windows.pdf" "$pw/$name-windows.txt"
    pdftotext -layout "$pw/$name-linux.pdf" "$pw/$name-linux.txt"
    pages_w=$(pdfinfo "$pw/$name-windows.pdf" | sed -n 's/^Pages: *//p')
    pages_l=$(pdfinfo "$pw/$name-linux.pdf" | sed -n 's/^Pages: *//p')
    if diff -u "$pw/$name-linux.txt" "$pw/$name-windows.txt" >"$pw/$name.diff"; then
      echo "informe $name: el mismo texto en Windows y en Linux ($pages_w / $pages_l páginas)"
    else
      program_fail "el informe $name de Windows no dice lo mismo que el de Linux"
      head -40 "$pw/$name.diff"
    fi
    [[ $pages_w == "$pages_l" ]] || program_fail "el informe $name tiene $pages_w páginas en Windows y $pages_l en Linux"
  fi
done

# ----------------------------------------- a Linux seat and a Windows seat at once
cp -r "$pw/demo-linux" "$pw/mixto"
ASAN_OPTIONS=detect_leaks=0 "$linux_tests/tests/test_qt_diary" --jornel-seat=puesto_a_la_vez \
  "$pw/mixto" 91 92 25 >"$pw/seat-linux.log" 2>&1 &
linux_seat=$!
win_status=0
(cd "$qtb/tests" && "$wine" ./test_qt_diary.exe --jornel-seat=puesto_a_la_vez "$(winpath "$pw/mixto")" \
  92 91 25) >"$pw/seat-windows.log" 2>&1 || win_status=$?
linux_status=0
wait "$linux_seat" || linux_status=$?
if ((win_status != 0 || linux_status != 0)); then
  program_fail "los puestos de Linux ($linux_status) y Windows ($win_status) no vieron cada uno lo del otro"
  cat "$pw/seat-linux.log" "$pw/seat-windows.log" | head -40
else
  echo "un puesto de Linux y uno de Windows en la misma carpeta: cada uno vio y cambió lo del otro"
fi
"$root/$linux/source/platform/jornel-dbf" check "$pw/mixto/Jornel.dat" "$pw/mixto/Jornel.ind" \
  >"$pw/check.log" 2>&1 || { program_fail "jornel-dbf check tras los dos puestos"; cat "$pw/check.log"; }

program_note=$([[ $program_ok == yes ]] && echo correcto || echo FALLO)
