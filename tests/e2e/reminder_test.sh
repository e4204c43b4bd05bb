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
    local position
    position=$(geometry_of "$1")
    position=${position%% *}
    xdotool mousemove $((${position%,*} + $2)) $((${position#*,} + $3)) click 1
}
# The buttons' centres in the 360 x 200 window.
OPEN_BUTTON=(84 168)
SNOOZE_BUTTON=(214 168)
GOT_IT_BUTTON=(309 168)

start_program
wait_for_visible_window '^便签$' >/dev/null
stop_program

# Due five minutes ago, while nobody was there.
sql "UPDATE notes SET remind_at=$(($(now_ms) - 300000)), remind_fired=0"
start_program
window=$(wait_for_visible_window 便签提醒 30)
note_window=$(wait_for_visible_window '^便签$')
wait_until 10 geometry_is "${window}" "904,576 360x200" || fail "reminder window at $(geometry_of "${window}")"
[[ "$(sql "SELECT remind_fired FROM notes")" == 1 ]] || fail "not marked fired"
sleep 1.5  # the page has had the core's event and drawn its chip
import -window "${window}" "${E2E_DIR}/missed.png"
# The amber chip "错过的提醒" sits at the right end of the header.
chip=$(colour_share 1166 597 82 22 '#fbbf24')
awk -v s="${chip}" 'BEGIN { exit !(s > 0.02) }' || fail "no missed chip (share ${chip})"
click_in_reminder "${window}" "${GOT_IT_BUTTON[@]}"
wait_until 10 no_reminder_window || fail "知道了 did not close the reminder"
[[ "$(sql "SELECT remind_fired FROM notes")" == 1 ]] || fail "知道了 changed the reminder"

# Through the note's 🔔 panel, for the next whole minute a few seconds ahead:
# the scheduler wakes for it rather than at its next ten-second round.
until (( 10#$(date +%S) >= 48 && 10#$(date +%S) <= 51 )); do sleep 0.2; done
due_s=$(( ($(date +%s) / 60 + 1) * 60 ))
xdotool mousemove 317 164 click 1    # 🔔 in the note's header
sleep 0.8
xdotool mousemove 305 260 click 1    # the preset "明天9点", then on into the year field
for part in $(date -d "@${due_s}" '+%Y %m %d %H %M'); do
    xdotool key Tab                  # selects the whole field, so typing replaces it
    xdotool type --delay 40 "${part}"
done
xdotool key Return                   # 保存提醒
wait_until 5 sql_has_row "SELECT 1 FROM notes WHERE remind_at=${due_s}000 AND remind_fired=0" ||
    fail "the panel stored $(sql 'SELECT remind_at, remind_fired FROM notes'), not ${due_s}000"
until [[ "$(sql 'SELECT remind_fired FROM notes')" == 1 ]]; do
    (( $(now_ms) < (due_s + 15) * 1000 )) || fail "never fired"
    sleep 0.05
done
late=$(( $(now_ms) - due_s * 1000 ))
(( late <= 1000 )) || fail "fired ${late} ms after its time"
echo "fired ${late} ms after its time"
window=$(wait_for_visible_window 便签提醒 10)

click_in_reminder "${window}" "${SNOOZE_BUTTON[@]}"
wait_until 10 no_reminder_window || fail "贪睡 did not close the reminder"
snoozed_at=$(now_ms)
row=$(sql "SELECT remind_at, remind_fired FROM notes")
remind_at=${row%|*} fired=${row#*|}
(( fired == 0 && remind_at > snoozed_at + 590000 && remind_at <= snoozed_at + 600000 )) ||
    fail "snoozed to ${remind_at} (fired ${fired}) at ${snoozed_at}"

# "打开便签" brings up the note its owner had closed.
click_to_focus "${note_window}" 300 420
xdotool key alt+F4
wait_until 10 sh -c "! xdotool search --onlyvisible --name '^便签$'" || fail "the note did not hide"
sql "UPDATE notes SET remind_at=$(now_ms), remind_fired=0"   # found by the ten-second round
window=$(wait_for_visible_window 便签提醒 20)
click_in_reminder "${window}" "${OPEN_BUTTON[@]}"
wait_until 10 no_reminder_window || fail "打开便签 did not close the reminder"
wait_for_visible_window '^便签$' 10 >/dev/null
