#!/bin/sh
# Runs a Windows program under Wine's X11 driver on a private Xvfb, for the
# tests that need a desktop (the tray's notification area, keyboard input):
#   wine_x11_run.sh PREFIX --start-server | --stop-server
#   wine_x11_run.sh PREFIX PROGRAM ARGS...
# PREFIX is a Wine prefix of its own inside the build folder; the display's
# number and the Xvfb's pid are kept beside it. Without a started display
# (test discovery) the program runs with no DISPLAY.
set -eu
WINEPREFIX=$1
shift
mkdir -p "$WINEPREFIX"
WINEDLLOVERRIDES="mscoree,mshtml="
WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX WINEDLLOVERRIDES WINEDEBUG
wine=${QUILLPAD_WINE:-/usr/lib/wine/wine64}
wineserver=${QUILLPAD_WINESERVER:-/usr/lib/wine/wineserver}
display_file=$WINEPREFIX.display
pid_file=$WINEPREFIX.xvfb-pid

case "$1" in
  --start-server)
    "$0" "$WINEPREFIX" --stop-server
    # Xvfb writes its display number to the file once it listens.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
    echo $! >"$pid_file"
    for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
    [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
    DISPLAY=:$(head -n1 "$display_file")
    export DISPLAY
    "$wineserver" -p60 </dev/null >/dev/null 2>&1
    # The first program makes the prefix and starts Wine's desktop (and with
    # it the notification area) on this display.
    exec "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 ;;
  --stop-server)
    "$wineserver" -k 2>/dev/null || true
    [ -s "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null || true
    rm -f "$pid_file" "$display_file"
    exit 0 ;;
esac
[ -s "$display_file" ] && DISPLAY=:$(head -n1 "$display_file") && export DISPLAY
exec "$wine" "$@"
