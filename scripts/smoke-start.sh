#!/usr/bin/env bash
# One start of the program as a user would make it, offscreen, in a home of its own: a dataset
# with a task, chosen at start. The program must take the dataset (its lock file, left behind
# with content, is emptied when taken), answer a second start, and end on SIGTERM as on a
# close of its window: exit status 0, the settings and the tasks written, no sanitizer report.
set -euo pipefail
bin=${1:?usage: smoke-start.sh BIN_DIR}
root="$(cd "$(dirname "$0")/.." && pwd)"
home=$(mktemp -d)
trap 'kill -KILL "${pid:-}" 2>/dev/null || true; rm -rf "$home"' EXIT

export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TASKLANE_HOME="$home/tasklane"
export TASKLANE_RESOURCES="$root/resources" QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
mkdir -p "$XDG_CONFIG_HOME" "$TASKLANE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

dataset="$home/Work"
mkdir -p "$dataset"
printf 'Work\t%s\r\n' "$dataset" > "$TASKLANE_HOME/datasets.ini"
"$bin/tasklane-cli" config set StartUp Dataset Work
"$bin/tasklane-cli" config set Confirmations Exit 0
"$bin/tasklane-cli" --dataset "$dataset" add --name "Smoke test task"
printf 'left by an earlier run' > "$dataset/tlanepro.dta"

fail() {
    echo "smoke start: $*" >&2
    [ -f "$home/out.log" ] && tail -n 40 "$home/out.log" >&2
    exit 1
}

"$bin/tasklane" > "$home/out.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
    [ -s "$dataset/tlanepro.dta" ] || break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before it took its dataset"
    sleep 0.1
done
[ -s "$dataset/tlanepro.dta" ] && fail "the program did not take its dataset within a minute"

# A second start finds the first, wakes it and ends at once.
timeout 30 "$bin/tasklane" > "$home/second.log" 2>&1 || fail "a second start did not end cleanly"
kill -0 "$pid" 2>/dev/null || fail "the program ended when a second start woke it"

sleep 1
kill -TERM "$pid"
status=0
timeout 60 tail --pid="$pid" -f /dev/null || fail "the program did not end within a minute of SIGTERM"
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q '^Width=' "$XDG_CONFIG_HOME/Kestrel Bay/Tasklane PRO.conf" || fail "the settings were not written at the close"
grep -q 'Smoke test task' "$dataset/tasks.tln" || fail "the task is gone from the tasks file"
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$home/out.log"; then
    fail "a sanitizer reported a fault"
fi
echo "smoke start: the program came up on its dataset, answered a second start and ended cleanly"
