#!/usr/bin/env bash
# Runs every fuzzer in BIN_DIR for SECONDS each, on its seeds and with its dictionary:
# fuzz/seeds/<name>/ (else the tables' shared fuzz/corpus/) and fuzz/<name>.dict (else
# fuzz/tables.dict). New inputs go to a working corpus under build/, never into the tracked
# seeds. Fails on the first finding.
set -euo pipefail
bin_dir=$(cd "${1:?usage: run-fuzzers.sh BIN_DIR SECONDS}" && pwd)
seconds=${2:?usage: run-fuzzers.sh BIN_DIR SECONDS}
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(cd "$bin_dir/.." && pwd)/fuzz-work"

shopt -s nullglob
fuzzers=("$bin_dir"/fuzz_*)
if [ ${#fuzzers[@]} -eq 0 ]; then
    echo "no fuzzers in $bin_dir" >&2
    exit 1
fi
for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer")
    seeds="$root/fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds="$root/fuzz/corpus"
    dict="$root/fuzz/$name.dict"
    [ -f "$dict" ] || dict="$root/fuzz/tables.dict"
    options=(-max_total_time="$seconds" -print_final_stats=1)
    [ -f "$dict" ] && options+=(-dict="$dict")
    mkdir -p "$work/$name"
    log="$work/$name.log"
    if ! (cd "$work" && "$fuzzer" "${options[@]}" "$work/$name" "$seeds") > "$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "$name: FAILED (log: $log)" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    corpus=$(find "$work/$name" -type f | wc -l)
    echo "$name: ${runs:-?} runs in ${seconds}s, working corpus $corpus inputs"
done
