#!/bin/sh
# Runs a Windows program under Wine for ctest:  wine_run.sh PREFIX PROGRAM ARGS...
#   wine_run.sh PREFIX --start-server | --stop-server
# PREFIX is a Wine prefix inside the build folder, never the user's ~/.wine.
# The browser and .NET installers a new prefix would offer are turned off, and
# so is Wine's own chatter, so test output stays readable.
set -eu
WINEPREFIX=$1
shift
mkdir -p "$WINEPREFIX"
WINEDLLOVERRIDES="mscoree,mshtml="
WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX WINEDLLOVERRIDES WINEDEBUG
wineserver=${QUILLPAD_WINESERVER:-/usr/lib/wine/wineserver}

case "$1" in
  # Wine's server and its service programs, when a test's program starts
  # them, keep that test's output open for the seconds they linger, and ctest
  # waits for them every time. Started once here, with their output closed,
  # they serve the whole run (and quit by themselves a minute after the last
  # program). The first start also makes the prefix: once, not in parallel.
  --start-server)
    wine=${QUILLPAD_WINE:-/usr/lib/wine/wine64}
    # A server left from an earlier run (it lingers for a minute, or longer
    # when a run was cut short) would make the start fail: it goes first.
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    "$wineserver" -p60 </dev/null >/dev/null 2>&1
    # Wine's display-less driver: the tests' hidden windows need no X server.
    # Wine's own desktop process started with the prefix, before the
    # setting, so the server is restarted once it is written.
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    "$wineserver" -p60 </dev/null >/dev/null 2>&1
    exec "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 ;;
  --stop-server)
    "$wineserver" -k 2>/dev/null || true
    exit 0 ;;
esac
exec "${QUILLPAD_WINE:-/usr/lib/wine/wine64}" "$@"
