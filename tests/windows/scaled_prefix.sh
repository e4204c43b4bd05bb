#!/bin/sh
# Makes a Wine prefix whose desktop has 144 DPI (a scale of 1.5) and starts
# its server:  scaled_prefix.sh WINE_RUN PREFIX
set -eu
"$1" "$2" --start-server
"$1" "$2" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
