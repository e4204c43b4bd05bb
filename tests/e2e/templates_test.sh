#!/usr/bin/env bash
# Template distribution in the real program: the folder is typed into the
# settings window's 企业下发 section and saved, "同步模板" turns the two good
# templates of the folder into read-only notes down the right of the screen
# (the malformed third only costs a WARN line), and typing into one of them
# changes nothing in the database.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# In the settings window once moved to 100,40.
readonly TEMPLATES_TAB=(157 215) FOLDER_FIELD=(540 205) SAVE_BUTTON=(333 286) PULL_BUTTON=(425 286)
# The 1280 x 800 screen at scale 1: the notes open at 940,100 and 914,126;
# only the second covers x 925.
readonly SECOND_NOTE_BODY=(925 400)

folder="${E2E_DIR}/tpl"
mkdir -p "${folder}"
cat >"${folder}/notice.note.json" <<'JSON'
{"name": "公告", "content": "周五下午三点全员会议", "color": "green"}
JSON
cat >"${folder}/phrases.note.json" <<'JSON'
["客服话术", "1. 您好，请问有什么可以帮您？", false, "blue", 16]
JSON
echo '{"name": "坏模板", ' >"${folder}/broken.note.json"

template_notes() { sql "SELECT count(*) FROM notes WHERE readonly=1 AND deleted=0 AND source LIKE 'template:%'"; }
template_notes_are() { [[ "$(template_notes)" == "$1" ]]; }
template_rows() { sql "SELECT source, content, updated_at, x, y FROM notes WHERE readonly=1 ORDER BY source"; }
visible_note_at() {
    local window
    for window in $(xdotool search --onlyvisible --name 便签); do
        if [[ "$(geometry_of "${window}")" == "$1" ]]; then echo "${window}"; return 0; fi
    done
    return 1
}
note_windows_at() { visible_note_at "940,100 300x340" && visible_note_at "914,126 300x340"; }

start_program
note=$(wait_for_visible_window 便签)
sleep 2  # the page has drawn its header
settings=$(open_settings_at 100 40)
click_to_focus "${settings}" "${TEMPLATES_TAB[@]}"
sleep 1
click "${FOLDER_FIELD[@]}"
xdotool type --delay 20 "${folder}"
sleep 1  # the page takes keys and clicks on separate paths: let the keys land first
click "${SAVE_BUTTON[@]}"
wait_until 10 grep -qF "\"dir\": \"${folder}\"" "${DATA_DIR}/config.json" ||
    fail "the folder was not stored: $(cat "${DATA_DIR}/config.json")"
click "${PULL_BUTTON[@]}"
wait_until 20 template_notes_are 2 || fail "the pull made $(template_notes) template notes"
wait_until 20 note_windows_at || fail "template windows not at the cascade places"
sleep 1
import -window root "${E2E_DIR}/pulled.png"
(( $(log_count "WARN quillpad_lib::templates: 模板解析失败 \"${folder}/broken.note.json\": ") == 1 )) ||
    fail "expected one parse warning for the malformed file"
[[ "$(sql "SELECT color || ' ' || font_size || ' ' || opacity FROM notes WHERE source='template:公告'")" == "green 14 0.98" ]] ||
    fail "notice: $(sql "SELECT color, font_size, opacity FROM notes WHERE source='template:公告'")"

before=$(template_rows)
second=$(visible_note_at "914,126 300x340") || fail "no note window at 914,126"
click_to_focus "${second}" "${SECOND_NOTE_BODY[@]}"
xdotool type --delay 30 "changed"
xdotool key Return BackSpace
sleep 2  # past the 600 ms store delay
import -window root "${E2E_DIR}/typed.png"
[[ "$(template_rows)" == "${before}" ]] || fail "typing changed a template note: $(template_rows)"
program_running || fail "the program ended"
echo "PASS"
