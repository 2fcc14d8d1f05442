#!/usr/bin/env bash
# Fuzzes Vorlent with libFuzzer: installs what is missing, builds the fuzz
# targets with clang and the address and undefined-behaviour sanitizers into
# build-fuzz/ (or $VORLENT_FUZZ_BUILD_DIR), runs each target for N seconds on a
# fresh copy of its seed corpus (fuzz/corpus/<target>/ itself is never
# changed) and prints per target: executions, executions per second, corpus
# size, coverage and findings. A finding is an input that broke one of the
# target's properties or crashed; it is kept in build-fuzz/findings/<target>/.
# Exits non-zero when a target found something.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
all_targets=(numerictext countdowntick presets textfile settings riffwave)

usage() {
    cat <<EOF
Usage: scripts/fuzz.sh [--seconds N] [target ...]
  --seconds N   how long each target runs (default 60)
  targets       any of: ${all_targets[*]} (default: all, one after the other)
EOF
}

seconds=60
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        -*) usage >&2; exit 2 ;;
        *)
            if [[ " ${all_targets[*]} " != *" $1 "* ]]; then
                echo "Unknown target: $1" >&2
                usage >&2
                exit 2
            fi
            targets+=("$1")
            shift
            ;;
    esac
done
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

"$top/scripts/install-deps.sh" fuzz
build=${VORLENT_FUZZ_BUILD_DIR:-$top/build-fuzz}
echo "Building into $build ..."
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORLENT_BUILD_FUZZERS=ON -DVORLENT_BUILD_TESTS=OFF -DVORLENT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

# The windows run on Qt's offscreen platform. The settings target writes and
# syncs a settings file for every input: in memory, not on the disk.
export QT_QPA_PLATFORM=offscreen
# Leaks of libraries outside the project that the tests' leak checks ignore.
export LSAN_OPTIONS=suppressions=$top/tests/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm

# A figure of the statistics that libFuzzer prints at its end.
final_stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }

rows=()
found=()
for target in "${targets[@]}"; do
    work=$build/corpus/$target
    findings=$build/findings/$target
    log=$build/logs/$target.log
    rm -rf "$work"
    mkdir -p "$work" "$findings" "$(dirname "$log")"
    cp -a "$top/fuzz/corpus/$target/." "$work/"
    options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/")
    [ -f "$top/fuzz/dict/$target.dict" ] && options+=(-dict="$top/fuzz/dict/$target.dict")
    # QSettings keeps the parse of recent files in a cache of its own, so each
    # input's fresh settings file looks like growth, and libFuzzer would run
    # the leak checker after most inputs (a quarter of the speed). The replay
    # of the corpus in the sanitizer build still checks for leaks.
    [ "$target" = settings ] && options+=(-detect_leaks=0)
    known=$(find "$findings" -type f | wc -l)

    echo "Fuzzing $target for $seconds s (log: $log) ..."
    status=0
    "$build/bin/fuzz_$target" "${options[@]}" "$work" >"$log" 2>&1 || status=$?

    runs=$(final_stat number_of_executed_units "$log")
    rate=$(final_stat average_exec_per_sec "$log")
    coverage=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 | sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/\1 edges, \2 features/' || true)
    corpus=$(find "$work" -type f | wc -l)
    new=$(($(find "$findings" -type f | wc -l) - known))
    if [ "$status" -ne 0 ] || [ "$new" -gt 0 ]; then
        found+=("$target")
        verdict="$new (exit $status)"
    else
        verdict=0
    fi
    rows+=("$target|${runs:-?}|${rate:-?}|$corpus|${coverage:-?}|$verdict")
done

echo
{
    echo "target|executions|exec/s|corpus files|coverage|findings"
    printf '%s\n' "${rows[@]}"
} | column -t -s '|' -o ' | '
echo
echo "Grown corpora: $build/corpus/<target>/; findings: $build/findings/<target>/."
if [ ${#found[@]} -gt 0 ]; then
    echo "Found something: ${found[*]}. The end of each log says what:" >&2
    for target in "${found[@]}"; do
        echo "--- $target" >&2
        grep -E 'property broken|ERROR: |runtime error|^  ' "$build/logs/$target.log" | head -n 6 >&2 || true
    done
    exit 1
fi
