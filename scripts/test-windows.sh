#!/usr/bin/env bash
# The Windows tests: installs what is missing, cross-builds Vorlent for Windows
# and makes its installer and zip (scripts/package-windows.sh; the first run
# also builds Qt for Windows, about half an hour), builds the tests under Wine
# on Linux, starts the test servers, runs the cross-built unit tests under Wine
# (those that build-win/ registers with CTest) and then the end-to-end tests of
# the installed program (label `wine`), and ends what it started. Extra
# arguments go to the second ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
win_build=${VORLENT_WIN_BUILD_DIR:-$top/build-win}
build_dir=${VORLENT_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh" windows
VORLENT_WIN_BUILD_DIR=$win_build "$top/scripts/package-windows.sh"
# Only the tests under Wine; scripts/test.sh builds the rest.
cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE="${VORLENT_BUILD_TYPE:-RelWithDebInfo}" \
    -DVORLENT_BUILD_BENCH=OFF -DVORLENT_WINDOWS_DIST="$win_build/dist" >/dev/null
cmake --build "$build_dir" --target tst_wine_installed -j"$(nproc)"

. "$top/scripts/servers.sh"
trap stop_servers EXIT
# Without a window manager, as measured: Wine places and focuses its windows
# itself, and the tests give the keyboard with XSetInputFocus.
start_servers --no-window-manager
# The unit tests' Wine prefix is the run's own, never the user's ~/.wine.
export WINEPREFIX=$servers_dir/wine WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; stop_servers' EXIT

status=0
if [ -f "$win_build/CTestTestfile.cmake" ]; then
    ctest --test-dir "$win_build" --output-on-failure || status=1
fi
ctest --test-dir "$build_dir" --output-on-failure -L wine "$@" || status=1
exit $status
