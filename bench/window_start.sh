#!/bin/bash
# Start of the program to its mapped main window on a dataset, beside `tasklane-cli list` on
# the same dataset, as whole processes under Xvfb (needs Xvfb and xdotool).
#   bench/window_start.sh DATASET [RUNS] [BIN_DIR]
set -eu
DS=$(realpath "$1"); RUNS=${2:-7}; BIN=${3:-$(dirname "$0")/../build/release/bin}
N=${WINDOW_START_DISPLAY:-173}
# A display someone else uses would show their windows, not ours.
[ -e "/tmp/.X11-unix/X$N" ] && { echo "display :$N is in use; set WINDOW_START_DISPLAY" >&2; exit 1; }
export DISPLAY=:$N
Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 & XVFB=$!
trap 'kill $XVFB' EXIT
sleep 1
HOMEDIR=$(mktemp -d)
export HOME=$HOMEDIR XDG_CONFIG_HOME=$HOMEDIR/config TASKLANE_HOME=$HOMEDIR/program
export XDG_RUNTIME_DIR=$HOMEDIR/run
mkdir -p "$TASKLANE_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
printf 'Bench\t%s\r\n' "$DS" > "$TASKLANE_HOME/datasets.ini"
"$BIN/tasklane-cli" config set StartUp Dataset Bench
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
for _ in $(seq "$RUNS"); do
    t=$(date +%s%N)
    "$BIN/tasklane" >/dev/null 2>&1 & P=$!
    until xdotool search --onlyvisible --name "Tasklane" >/dev/null 2>&1; do sleep 0.002; done
    ms "$t" >> "$HOMEDIR/window"
    kill "$P"; wait "$P" 2>/dev/null || true
    t=$(date +%s%N)
    "$BIN/tasklane-cli" --dataset "$DS" list >/dev/null
    ms "$t" >> "$HOMEDIR/cli"
done
W=$(median < "$HOMEDIR/window"); C=$(median < "$HOMEDIR/cli")
echo "window ${W} ms, tasklane-cli list ${C} ms, ratio $(awk "BEGIN {printf \"%.2f\", $W / $C}")"
