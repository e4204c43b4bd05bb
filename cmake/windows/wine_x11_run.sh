#!/bin/sh
# Runs a Windows program under Wine's X11 driver on a private Xvfb, for the
# tests that need a desktop (the tray's notification area, keyboard input):
#   wine_x11_run.sh PREFIX --start-server | --stop-server
#   wine_x11_run.sh PREFIX PROGRAM ARGS...
# PREFIX is a Wine prefix of its own inside the build folder (never given the
# display-less driver); the display's number and the Xvfb's pid are kept
# beside it. Without a started display (test discovery) the program runs
# with no DISPLAY. Wine itself is run by wine_run.sh.
set -eu
prefix=$1
shift
wine_run="$(dirname "$0")/wine_run.sh"
display_file=$prefix.display
pid_file=$prefix.xvfb-pid

case "$1" in
  --start-server)
    "$0" "$prefix" --stop-server
    # Xvfb writes its display number to the file once it listens.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
    echo $! >"$pid_file"
    for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
    [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
    DISPLAY=:$(head -n1 "$display_file")
    export DISPLAY
    # One server for the run, bound to this display; the first program makes
    # the prefix and starts Wine's desktop, and with it the notification area.
    WINEPREFIX=$prefix "${QUILLPAD_WINESERVER:-/usr/lib/wine/wineserver}" -p60 </dev/null >/dev/null 2>&1
    exec "$wine_run" "$prefix" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 ;;
  --stop-server)
    "$wine_run" "$prefix" --stop-server
    [ -s "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null || true
    rm -f "$pid_file" "$display_file"
    exit 0 ;;
esac
[ -s "$display_file" ] && DISPLAY=:$(head -n1 "$display_file") && export DISPLAY
exec "$wine_run" "$prefix" "$@"
