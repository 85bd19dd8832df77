#!/usr/bin/env bash
# The accessible tree as a screen reader reads it: the program on a display of its own, in a
# private D-Bus session (which starts the accessibility bus and its registry on demand), in a
# home of its own with a small dataset. Without Xvfb, D-Bus or the Python AT-SPI bindings the
# test is skipped (status 77).
set -euo pipefail
bin=${1:?usage: accessible_tree.sh BIN_DIR}
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
python=/usr/bin/python3  # the system's, which has the bindings

if ! command -v xvfb-run >/dev/null || ! command -v dbus-run-session >/dev/null ||
    ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "accessible tree: xvfb-run, dbus-run-session or python3-pyatspi is missing; skipped"
    exit 77
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TASKLANE_HOME="$home/tasklane"
export TASKLANE_RESOURCES="$root/resources" LANG=C.UTF-8 LC_ALL=C.UTF-8
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
mkdir -p "$XDG_CONFIG_HOME" "$TASKLANE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

dataset="$home/Work"
mkdir -p "$dataset"
printf 'Work\t%s\r\n' "$dataset" > "$TASKLANE_HOME/datasets.ini"
cli="$bin/tasklane-cli"
"$cli" config set StartUp Dataset Work >/dev/null
"$cli" config set Confirmations Exit 0 >/dev/null
# The tasks are due today and now: not in the day's last minute, which the start may leave.
if [ "$(date +%H%M)" = 2359 ]; then sleep 61; fi
today=$(date +%Y-%m-%d)
"$cli" --dataset "$dataset" add --name "Paid the rent" --due "$today" --percent 100 >/dev/null
"$cli" --dataset "$dataset" add --name "Call the plumber" --due 2001-02-03T09:30 \
    --priority "1 - High" --notes "Leak under the sink" --attach "$home/quote.pdf" >/dev/null
"$cli" --dataset "$dataset" add --name "Water the plants" --due "$today" --percent 40 >/dev/null
# Due now, so that its alarm rings at the start.
"$cli" --dataset "$dataset" add --name "Feed the cat" --due "$(date +%Y-%m-%dT%H:%M)" \
    --alarm 0:minutes >/dev/null
# A backup set for the restore, in the folder the restore's folder dialog starts in.
"$cli" --dataset "$dataset" backup "$home/backup" >/dev/null
"$cli" config set StartUp BackupPath "$home/backup" >/dev/null

status=0
xvfb-run -a -s "-screen 0 1280x800x24" \
    dbus-run-session -- "$python" "$here/accessible_tree.py" "$bin/tasklane" || status=$?
if grep -qE 'ERROR: AddressSanitizer|runtime error:' "$home/program.log" 2>/dev/null; then
    echo "accessible tree: a sanitizer reported a fault in the program:"
    cat "$home/program.log"
    status=1
fi
exit $status
