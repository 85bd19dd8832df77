#!/bin/sh
# Runs a test program on a display of its own with a system tray host (trayer) on it. Without
# xvfb-run or trayer the program runs as it is, and skips what needs the tray.
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v trayer >/dev/null 2>&1; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    trayer --edge top --align right --widthtype request --expand false >/dev/null 2>&1 &
    host=$!
    QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill "$host" 2>/dev/null
    exit $status' sh "$@"
