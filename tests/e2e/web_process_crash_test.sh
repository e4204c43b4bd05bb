#!/usr/bin/env bash
# When the web process dies, the note pages are loaded again in a new one and
# the note reappears; the program itself keeps running.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

web_process() { pgrep -P "${PROGRAM_PID}" -x WebKitWebProces | head -n1 | grep .; }

start_program
wait_for_visible_window 便签 >/dev/null
wait_until 10 web_process || fail "no web process"
first=$(web_process)
wait_until 10 welcome_card_is_amber || fail "note card not drawn before the crash"

kill -KILL "${first}"
wait_until 15 sh -c "pgrep -P ${PROGRAM_PID} -x WebKitWebProces | grep -vx ${first}" \
    || fail "no new web process after the crash"
xdotool search --onlyvisible --name 便签 >/dev/null || fail "note window gone after the crash"
wait_until 15 welcome_card_is_amber || fail "note page not drawn again after the crash"
program_running || fail "program ended with its web process"
echo "PASS"
