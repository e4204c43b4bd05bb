#!/usr/bin/env bash
# At 150 % (144 dpi) the stored rectangles stay in logical pixels: the
# welcome note (148,148 300x340) comes up at 222,222 450x510 on the screen
# with its view filling it inside its sizing margin, and a drag of 300,150
# screen pixels stores a move of 200,100.
source "$(dirname "$0")/lib.sh"
wine_e2e_notes "$@"
"${WINE}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1

start_with_welcome_note
window=${NOTE_WINDOW}
wait_until 10 geometry_is "${window}" "222,222 450x510" || fail "the note is at $(geometry_of "${window}") on the screen"
id=$(sql "SELECT id FROM notes")
[[ "$(stored_rect "${id}")" == "148,148 300x340" ]] || fail "the note is stored at $(stored_rect "${id}")"
webview2_logged '.call == "put_Bounds" and .bounds == [3, 3, 447, 507]' || fail "the view does not fill the note inside its sizing margin (2 logical pixels)"
sleep 1

drag 260 240 560 390
wait_until 10 geometry_is "${window}" "522,372 450x510" || fail "the drag left the note at $(geometry_of "${window}")"
wait_until 10 stored_rect_is "${id}" "348,248 300x340" || fail "the dragged note is stored at $(stored_rect "${id}")"
echo PASS
