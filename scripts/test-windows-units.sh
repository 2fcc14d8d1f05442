#!/usr/bin/env bash
# Cross-builds Vorlent and its unit and window tests for Windows and runs them
# under Wine, on the test command's own Xvfb and PulseAudio null sink:
#
#   scripts/test-windows-units.sh [ctest options...]     e.g. -R tst_riffwave
#
# The build is ${VORLENT_WIN_BUILD_DIR:-build-win} (scripts/build-windows.sh,
# which builds Qt for Windows first when its cache is missing); the Wine
# prefix of the tests is made inside it on the first run (about 25 s).
# scripts/test-windows.sh calls it before the tests of the installed program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLENT_WIN_BUILD_DIR:-$top/build-win}

VORLENT_WIN_TARGETS=all "$top/scripts/build-windows.sh" >/dev/null

. "$top/scripts/servers.sh"
trap stop_servers EXIT
start_servers
# Wine's own start-up dominates a test's time: two at once.
ctest --test-dir "$build" --output-on-failure -j2 "$@"
