#!/usr/bin/env bash
# Installs what is missing, builds Vorlent and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" build
"$top/scripts/build.sh"
program=${VORLENT_BUILD_DIR:-$top/build}/bin/vorlent

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # A machine without a desktop: run it on a virtual screen so it still starts.
    "$top/scripts/install-deps.sh" test
    echo "No display found: starting Vorlent on a virtual X screen (Xvfb)."
    . "$top/scripts/servers.sh"
    trap stop_servers EXIT
    start_servers
fi
"$program"
