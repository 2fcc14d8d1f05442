#!/usr/bin/env bash
# The Windows tests: installs what is missing, runs the cross-built unit and
# window tests under Wine (scripts/test-windows-units.sh, which cross-builds
# Vorlent and them, and Qt for Windows first when its cache is missing, about
# half an hour), makes the installer and the zip (scripts/package-windows.sh),
# builds the tests of the installed program on Linux, starts the test servers
# and runs those (label `wine`), and ends what it started. Extra arguments go
# to the ctest of the installed program's tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
win_build=${VORLENT_WIN_BUILD_DIR:-$top/build-win}
build_dir=${VORLENT_BUILD_DIR:-$top/build}
export VORLENT_WIN_BUILD_DIR=$win_build

"$top/scripts/install-deps.sh" windows
status=0
"$top/scripts/test-windows-units.sh" || status=1
"$top/scripts/package-windows.sh"
# Only the tests under Wine; scripts/test.sh builds the rest.
cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE="${VORLENT_BUILD_TYPE:-RelWithDebInfo}" \
    -DVORLENT_BUILD_BENCH=OFF -DVORLENT_WINDOWS_DIST="$win_build/dist" >/dev/null
cmake --build "$build_dir" --target tst_wine_installed -j"$(nproc)"

. "$top/scripts/servers.sh"
trap stop_servers EXIT
# Without a window manager, as measured: Wine places and focuses its windows
# itself, and the tests give the keyboard with XSetInputFocus.
start_servers --no-window-manager
ctest --test-dir "$build_dir" --output-on-failure -L wine "$@" || status=1
exit $status
