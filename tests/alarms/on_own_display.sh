#!/bin/sh
# Runs a test program on a display of its own with the X11 platform, where windows take the
# keyboard focus as they do on a desktop. Without xvfb-run the program runs as it is, and skips
# what needs a display.
if ! command -v xvfb-run >/dev/null 2>&1; then
    exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$@"
