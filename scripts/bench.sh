#!/usr/bin/env bash
# Benchmarks Vorlent: installs what is missing, builds the program and the
# benchmarks into build-bench/ (or $VORLENT_BENCH_BUILD_DIR), starts a private
# X server and sound server, runs every benchmark, ends all it started and
# prints one table: figure | ours | baseline | goal | met?
# --windows adds the Windows program under Wine (bench/winebench.cpp): it
# makes the installer first (scripts/package-windows.sh).
# Not part of the tests. Takes about ten minutes at its defaults, plus the
# first build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    cat <<EOF
Usage: scripts/bench.sh [options]
  --ticks N             countdown ticks per phase, idle and busy (default 60)
  --presses N           hotkey presses, commands and desktop shortcut presses (default 50)
  --runs N              start-up runs of the program and of the baseline (default 10)
  --session-minutes M   length of the memory and CPU session (default 3)
  --window S            seconds over which wake-ups and CPU time are counted (default 30)
  --soak-minutes M      length of the soak, counting with hotkey presses (default 3)
  --only LIST           run only these benchmarks, comma-separated:
                        countdown,hotkeys,commands,startup,session,soak,wine (default: all)
  --windows             also the Windows program under Wine (wine)
EOF
}

ticks=60 presses=50 runs=10 minutes=3 window=30 soak_minutes=3
only=countdown,hotkeys,commands,startup,session,soak
windows=false
while [ $# -gt 0 ]; do
    case "$1" in
        --ticks) ticks=$2; shift 2 ;;
        --presses) presses=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --session-minutes) minutes=$2; shift 2 ;;
        --window) window=$2; shift 2 ;;
        --soak-minutes) soak_minutes=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        --windows) windows=true; shift ;;
        -h|--help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done

wanted() { [[ ",$only," == *",$1,"* ]]; }
$windows && only=$only,wine

if wanted wine; then "$top/scripts/install-deps.sh" windows; else "$top/scripts/install-deps.sh" test; fi
build=${VORLENT_BENCH_BUILD_DIR:-$top/build-bench}
echo "Building into $build ..."
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLENT_BUILD_TESTS=OFF \
    -DVORLENT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target vorlent_benchmarks -j"$(nproc)" >/dev/null
bin=$build/bin
if wanted wine; then
    # The installer, and the minimal window built for Windows the same way.
    win_build=${VORLENT_WIN_BUILD_DIR:-$top/build-win}
    VORLENT_WIN_BUILD_DIR=$win_build "$top/scripts/package-windows.sh" >/dev/null
    qt=$("$top/scripts/build-qt-windows.sh")
    "$qt/bin/qt-cmake" -S "$top/bench/windows" -B "$win_build/bench" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
    cmake --build "$win_build/bench" >/dev/null
    cmake --build "$build" --target bench_wine -j"$(nproc)" >/dev/null
    version=$(sed -n 's/^project(Vorlent VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
fi

results=$(mktemp /tmp/vorlent-bench.XXXXXX)
running=""
cleanup() {
    # The benchmark running now, then the servers. Whatever a benchmark starts
    # ends with it (it gets SIGKILL when its parent goes).
    if [ -n "$running" ]; then
        kill "$running" 2>/dev/null || true
        wait "$running" 2>/dev/null || true
    fi
    stop_servers
    rm -f "$results"
}
. "$top/scripts/servers.sh"
trap cleanup EXIT
trap 'exit 130' INT TERM
# Without the window manager: the benchmarks follow the program's windows by
# their MapNotify on the root window, where a window manager's frames stand in
# for them.
start_servers --no-window-manager

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$SECONDS
failed=()
# Runs one benchmark in the background, so that Ctrl+C reaches the trap at
# once; its table rows go to the results, its progress to the terminal.
run() {
    local name=$1
    shift
    echo "Running $name ..."
    "$bin/$name" "$@" >>"$results" &
    running=$!
    wait "$running" || failed+=("$name")
    running=""
}

wanted countdown && run bench_countdown --ticks "$ticks"
wanted hotkeys && run bench_hotkeys --presses "$presses"
wanted commands && run bench_commands --program "$bin/vorlent" --runs "$presses" --presses "$presses"
wanted startup && run bench_startup --program "$bin/vorlent" --baseline "$bin/bench_minimal_window" --runs "$runs"
wanted session && run bench_session --program "$bin/vorlent" --baseline "$bin/bench_minimal_window" \
    --minutes "$minutes" --window "$window"
wanted soak && run bench_soak --program "$bin/vorlent" --minutes "$soak_minutes"
wanted wine && run bench_wine --installer "$win_build/dist/vorlent-$version-setup.exe" \
    --baseline "$win_build/bench/bench_minimal_window.exe" \
    --key-recorder "$build/drivers/keyrecorder.exe" --ticks "$ticks" --presses "$presses" --runs "$runs"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
awk -F'\t' '
    $1 == "ROW" { rows[++n] = $0 }
    $1 == "NOTE" { notes[++m] = $2 }
    END {
        split("figure\tours\tbaseline (same run)\tgoal\tmet?", header, "\t")
        for (c = 1; c <= 5; c++) width[c] = length(header[c])
        for (r = 1; r <= n; r++) {
            split(rows[r], cell, "\t")
            for (c = 1; c <= 5; c++) if (length(cell[c + 1]) > width[c]) width[c] = length(cell[c + 1])
        }
        line = ""
        for (c = 1; c <= 5; c++) {
            printf "%s%-*s", (c > 1 ? " | " : ""), width[c], header[c]
            line = line (c > 1 ? "-+-" : "") sprintf("%*s", width[c], "")
        }
        gsub(/ /, "-", line)
        printf "\n%s\n", line
        for (r = 1; r <= n; r++) {
            split(rows[r], cell, "\t")
            for (c = 1; c <= 5; c++) printf "%s%-*s", (c > 1 ? " | " : ""), width[c], cell[c + 1]
            printf "\n"
        }
        if (m > 0) print "\nNotes:"
        for (i = 1; i <= m; i++) print "- " notes[i]
    }' "$results"
echo "- Baselines: ticks against a plain coarse 1000 ms QTimer in the same event loop; start-up," \
    "memory and the stopped figures against bench_minimal_window, one empty Qt Widgets window;" \
    "the counting figures against the same program as a label counting down every second."
echo "- Machine: $(nproc) cores; load average $load_before before, $load_after after;" \
    "$((SECONDS - started)) s of benchmarks."
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}" >&2
    exit 1
fi
