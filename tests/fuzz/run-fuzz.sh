#!/usr/bin/env bash
# Runs the drawing-file fuzz target for a bounded time on a copy of the seed
# corpus. Fails on any crash, sanitizer report, leak, timeout or memory blow-up.
# Usage: run-fuzz.sh BINARY CORPUS_DIR WORK_DIR   (FUZZ_SECONDS: 1 to 60, default 30)
set -euo pipefail

if [[ $# -ne 3 ]]; then
    echo "usage: $0 BINARY CORPUS_DIR WORK_DIR" >&2
    exit 2
fi
binary=$1
corpus=$2
work=$3

seconds=${FUZZ_SECONDS:-30}
if [[ ! $seconds =~ ^[0-9]+$ ]]; then
    echo "FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2
    exit 2
fi
seconds=$((10#$seconds))
((seconds > 60)) && seconds=60
((seconds < 1)) && seconds=1

if [[ ! -x $binary ]]; then
    echo "no fuzz target at $binary" >&2
    exit 2
fi
if [[ -z $work || $work == / ]]; then
    echo "refusing WORK_DIR '$work'" >&2
    exit 2
fi
shopt -s nullglob
seeds=("$corpus"/*)
if ((${#seeds[@]} == 0)); then
    echo "empty seed corpus: $corpus" >&2
    exit 2
fi

# The seed corpus stays as it is: the fuzzer adds its finds to a copy.
rm -rf -- "$work"
mkdir -p -- "$work/corpus" "$work/artifacts"
cp -- "${seeds[@]}" "$work/corpus/"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log=$work/fuzz.log

echo "fuzzing $binary for ${seconds}s (log: $log)"
status=0
"$binary" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=64 \
    -timeout=10 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$log" 2>&1 || status=$?
tail -n 15 "$log"

failed=0
if ((status != 0)); then
    echo "fuzz target exited with status $status" >&2
    failed=1
fi
if grep -Eq 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|broken invariant' "$log"; then
    echo "sanitizer or fuzzer report in $log" >&2
    failed=1
fi
artifacts=("$work/artifacts"/*)
if ((${#artifacts[@]} > 0)); then
    echo "failing inputs kept in $work/artifacts:" >&2
    printf '  %s\n' "${artifacts[@]}" >&2
    failed=1
fi
if ((failed)); then
    exit 1
fi
echo "no crash, sanitizer report or leak"
