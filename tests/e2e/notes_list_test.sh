#!/usr/bin/env bash
# The notes list in the real program: with 300 notes, all hidden from the
# tray, "所有便签…" opens the list; typing part of one note's text and Enter
# shows that note's window and no other.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
start_tray_host

readonly TARGET=feedfacefeedfacefeedface TARGET_AT="820,410"

# A first run makes the database; the notes are then written as sync would.
start_program
wait_for_visible_window 便签 >/dev/null
stop_program
sql "DELETE FROM notes;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 299)
INSERT INTO notes(id, content, x, y, width, height, created_at, updated_at)
  SELECT printf('%024x', i), '第 ' || i || ' 张便签：买菜、写周报、Weekly sync ' || i,
         40 + (i % 20) * 12, 60 + (i % 15) * 12, 300, 340, i, i FROM n;
INSERT INTO notes(id, content, x, y, width, height, created_at, updated_at)
  VALUES ('${TARGET}', '会议纪要' || char(10) || '暗号是 Zebra-42 别忘了', 820, 410, 300, 340, 500, 500);"

visible_notes_are() { visible_window_count_is "^便签$" "$1"; }
start_program
wait_until 90 visible_notes_are 300 || fail "$(xdotool search --onlyvisible --name "^便签$" | wc -l) of 300 note windows appeared"
wait_until 20 tray_icon || fail "the tray icon never reached the notification area"

choose_tray_item 3   # 隐藏全部便签
wait_until 20 visible_notes_are 0 || fail "hide all left note windows visible"
choose_tray_item 4   # 所有便签…
list=$(wait_for_visible_window 所有便签)
wait_until 10 window_is_active "${list}" || fail "the list window did not take the keyboard"
sleep 1
import -window root "${E2E_DIR}/list.png"

xdotool type --delay 80 "zebra-4"
sleep 0.5
xdotool key Return
wait_until 20 visible_notes_are 1 || fail "Enter showed $(xdotool search --onlyvisible --name "^便签$" | wc -l) note windows"
shown=$(visible_window "^便签$")
[[ "$(geometry_of "${shown}")" == "${TARGET_AT} "* ]] || fail "the window shown is not the note searched for: $(geometry_of "${shown}")"
echo "PASS"
