#!/usr/bin/env bash
# Reminders in the real program: one that fell due while the program was not
# running opens its window at start-up, bottom right, marked missed; one set a
# few seconds ahead fires on time; "贪睡 10 分钟" stores ten minutes ahead and
# closes; "打开便签" brings the note back; "知道了" closes.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

now_ms() { date +%s%3N; }
reminder_window() { visible_window 便签提醒; }
no_reminder_window() { ! visible_window 便签提醒; }
# Clicks a point of the reminder window, given relative to its top-left corner.
click_in_reminder() {  # window dx dy
    local x y
    read -r x y < <(geometry_of "$1" | sed 's/ .*//; s/,/ /')
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
}
# The buttons' centres in the 360 x 200 window.
OPEN_BUTTON=(90 168)
SNOOZE_BUTTON=(230 168)
GOT_IT_BUTTON=(315 168)

start_program
note_window=$(wait_for_visible_window 便签)
id=$(sql "SELECT id FROM notes")
stop_program

# Due five minutes ago, while nobody was there.
sql "UPDATE notes SET remind_at=$(($(now_ms) - 300000)), remind_fired=0"
start_program
window=$(wait_for_visible_window 便签提醒 30)
wait_until 10 geometry_is "${window}" "904,576 360x200" || fail "reminder window at $(geometry_of "${window}")"
[[ "$(sql "SELECT remind_fired FROM notes")" == 1 ]] || fail "not marked fired"
sleep 1.5  # the page has had the core's event and drawn its chip
import -window "${window}" "${E2E_DIR}/missed.png"
# The amber chip "错过的提醒" sits at the right end of the header.
chip=$(colour_share 1134 586 140 36 '#fbbf24')
awk -v s="${chip}" 'BEGIN { exit !(s > 0.02) }' || fail "no missed chip (share ${chip})"
click_in_reminder "${window}" "${GOT_IT_BUTTON[@]}"
wait_until 10 no_reminder_window || fail "知道了 did not close the reminder"
[[ "$(sql "SELECT remind_fired FROM notes")" == 1 ]] || fail "知道了 changed the reminder"

# Set a few seconds ahead: the scheduler wakes for it rather than at its
# next ten-second round.
due=$(($(now_ms) + 4000))
sql "UPDATE notes SET remind_fired=0, remind_at=NULL"
printf -v probe 'set_reminder_cmd %s %s' "${id}" "${due}"
echo "${probe}" >/dev/null
