#!/usr/bin/env bash
# Seats under load. Three runs of SECONDS each (60 by default) on fresh data folders:
# four seats (processes) writing and reading the diary and the notes at once, then the
# same with the fourth seat killed (SIGKILL) in the middle of its writes again and
# again, then two Jornel seats beside two seats that write the way a classic xBase
# driver does (its locks, its appends, its index changes), the second Jornel seat
# killed again and again. After each run every acknowledged write must be there with
# its last value, nothing unacknowledged may appear, and `jornel-dbf check` must be
# clean on every table and index. Exits non-zero when anything fails. Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh
seconds=${1:-60}
build=build/stress
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORNEL_TESTS=OFF \
  -DJORNEL_BENCH=OFF >/dev/null
nice cmake --build "$build" -j2 --target jornel-stress jornel-dbf
work=$(mktemp -d "${TMPDIR:-/tmp}/jornel-stress.XXXXXX")
status=0
echo "== four seats under load"
"$build/stress/jornel-stress" run "$work/load" "$seconds" "$build/source/platform/jornel-dbf" || status=1
echo
echo "== four seats, one killed again and again"
"$build/stress/jornel-stress" run "$work/kill" "$seconds" "$build/source/platform/jornel-dbf" --kill || status=1
echo
echo "== two Jornel seats beside two classic xBase writers, one Jornel seat killed again and again"
"$build/stress/jornel-stress" run "$work/classic" "$seconds" "$build/source/platform/jornel-dbf" --kill \
  --classic 2 || status=1
if [[ $status -eq 0 ]]; then
  rm -rf "$work"
else
  echo "the data folders and the seats' logs are kept in $work"
fi
exit $status
