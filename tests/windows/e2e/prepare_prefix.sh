#!/usr/bin/env bash
# Makes the Wine end-to-end tests' template prefix once, before they run.
source "$(dirname "$0")/lib.sh"
wine_prefix_template "$(realpath "$1")" >/dev/null
