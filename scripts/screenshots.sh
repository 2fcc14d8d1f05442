#!/usr/bin/env bash
# Draws again the pictures that the README and the AppStream data show, each
# with the test that makes it, and writes them over the committed ones:
#   docs/screenshot-main.png  the main window counting   tst_screenshot
#   docs/hotkeys-window.png   the Hotkeys window          tst_frmhotkeys
#   docs/overlay.png          the countdown over a game  tst_e2e_overlay
# Those tests fail while a committed picture differs from what they draw: run
# this after a change to how these windows look, look at the pictures and
# commit them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLENT_BUILD_DIR:-$top/build}
tests=(tst_screenshot tst_frmhotkeys tst_e2e_overlay)

"$top/scripts/install-deps.sh" test
cmake -S "$top" -B "$build" -DVORLENT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${tests[@]}" -j"$(nproc)"

. "$top/scripts/servers.sh"
trap stop_servers EXIT
start_servers
pattern=$(IFS='|'; echo "^(${tests[*]})\$")
VORLENT_REFRESH_PICTURES=1 ctest --test-dir "$build" -R "$pattern" --output-on-failure
echo "Drew $top/docs/screenshot-main.png, hotkeys-window.png and overlay.png"
