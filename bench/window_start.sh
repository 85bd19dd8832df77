#!/bin/bash
# Start of the program to its mapped main window on a dataset, beside `tasklane-cli list` on
# the same dataset, as whole processes under Xvfb. The window is awaited by bench/wait_mapped.c
# on the server's map events (a polling client would take server time from the program).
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
cc -O2 -o "$HOMEDIR/wait_mapped" "$(dirname "$0")/wait_mapped.c" -lxcb
export HOME=$HOMEDIR XDG_CONFIG_HOME=$HOMEDIR/config TASKLANE_HOME=$HOMEDIR/program
export XDG_RUNTIME_DIR=$HOMEDIR/run
mkdir -p "$TASKLANE_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
printf 'Bench\t%s\r\n' "$DS" > "$TASKLANE_HOME/datasets.ini"
"$BIN/tasklane-cli" config set StartUp Dataset Bench
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for _ in $(seq "$RUNS"); do
    "$HOMEDIR/wait_mapped" Tasklane "$BIN/tasklane" >> "$HOMEDIR/window"
    "$HOMEDIR/wait_mapped" - "$BIN/tasklane-cli" --dataset "$DS" list >> "$HOMEDIR/cli"
done
W=$(median < "$HOMEDIR/window"); C=$(median < "$HOMEDIR/cli")
echo "window ${W} ms, tasklane-cli list ${C} ms, ratio $(awk "BEGIN {printf \"%.2f\", $W / $C}")"
