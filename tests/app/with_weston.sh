#!/bin/sh
# Runs a test program beside a Wayland compositor of its own: weston without a screen, its
# socket in a private runtime folder, named to the program by WAYLAND_DISPLAY (a full path, so
# the program's own XDG_RUNTIME_DIR does not matter). Without weston the program runs as it
# is, and skips what needs the compositor.
if ! command -v weston >/dev/null 2>&1; then
    exec "$@"
fi
runtime=$(mktemp -d) || exit 1
chmod 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=wayland-test \
    --idle-time=0 --no-config >"$runtime/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
    [ -S "$runtime/wayland-test" ] && break
    sleep 0.1
done
if [ ! -S "$runtime/wayland-test" ]; then
    echo "with_weston.sh: weston did not start" >&2
    cat "$runtime/weston.log" >&2
    kill "$compositor" 2>/dev/null
    rm -rf "$runtime"
    exit 1
fi
WAYLAND_DISPLAY="$runtime/wayland-test" "$@"
status=$?
kill "$compositor" 2>/dev/null
wait "$compositor" 2>/dev/null
rm -rf "$runtime"
exit $status
