#!/usr/bin/env bash
# Configures and builds Vorlent into build/ (or $VORLENT_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLENT_BUILD_DIR:-$top/build}
# A new build folder gets Ninja, which keeps both processors busy across the
# targets' code generation steps; a folder made earlier keeps its generator.
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=${VORLENT_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
