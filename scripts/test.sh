#!/usr/bin/env bash
# Installs what is missing, builds Vorlent and its tests, starts the servers
# that the tests need (Xvfb, PulseAudio with a null sink), runs the whole
# suite and ends the servers again. Extra arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" test
"$top/scripts/build.sh"

. "$top/scripts/servers.sh"
trap stop_servers EXIT
start_servers
ctest --test-dir "${VORLENT_BUILD_DIR:-$top/build}" --output-on-failure -j"$(nproc)" "$@"
