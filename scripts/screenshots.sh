#!/usr/bin/env bash
# Draws again the picture of the main window that the README and the AppStream
# data show, docs/screenshot-main.png, with the test that makes it
# (tst_screenshot, on the offscreen platform). Run it after the main window
# changes, and commit the picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLENT_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh" build
cmake -S "$top" -B "$build" -DVORLENT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tst_screenshot -j"$(nproc)"
VORLENT_RENDER_DIR=$top/docs ctest --test-dir "$build" -R '^tst_screenshot$' --output-on-failure
echo "Drew $top/docs/screenshot-main.png"
