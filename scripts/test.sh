#!/usr/bin/env bash
# Installs what is missing, builds Vorlent and its tests, starts the servers
# that the tests need (Xvfb, PulseAudio with a null sink), runs the whole
# suite and ends the servers again. Extra arguments go to ctest.
#
#   scripts/test.sh [--sanitizers] [ctest arguments]
#
# --sanitizers builds into build-asan/ with the address and undefined-behaviour
# sanitizers and runs the same suite there; any report fails its test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

build_dir=${VORLENT_BUILD_DIR:-$top/build}
cmake_args=(-DVORLENT_BUILD_BENCH=OFF)
if [ "${1:-}" = "--sanitizers" ]; then
    shift
    build_dir=${VORLENT_BUILD_DIR:-$top/build-asan}
    cmake_args+=(-DVORLENT_SANITIZE=ON)
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan-suppressions.txt}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi

"$top/scripts/install-deps.sh" test
VORLENT_BUILD_DIR=$build_dir "$top/scripts/build.sh" "${cmake_args[@]}"

. "$top/scripts/servers.sh"
trap stop_servers EXIT
start_servers
# Most of the real-time tests wait on the clock, not the processor. The tests
# under Wine need the Windows build: scripts/test-windows.sh runs them.
ctest --test-dir "$build_dir" --output-on-failure -j"$(( $(nproc) * 2 ))" -LE wine "$@"
