#!/usr/bin/env bash
# The vault in the real program: a master password set in the settings
# window, a note encrypted from its ⋯ menu, locked and unlocked from the
# note's lock screen; after a restart the note stays locked until unlocked.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

readonly PASSWORD="correct horse 42"
readonly ENCRYPT_ITEM=(250 240)
readonly LOCK_INPUT=(298 321)
# In the settings window once moved to 480,60: the vault block's fields and buttons.
readonly FIRST_PASSWORD_FIELD=(747 492) SET_BUTTON=(878 492) LOCK_BUTTON=(1119 492)

# Waits for the note's lock screen, then for it to go, and answers the first
# line of the text shown after it.
export QUILLPAD_E2E_PROBE_SCRIPT='
const until = async (test) => {
    for (let i = 0; i < 900; i++) {
        if (test()) return true;
        await new Promise(r => setTimeout(r, 100));
    }
    return false;
};
if (!await until(() => document.querySelector(".lock-screen"))) return "no lock screen";
if (!await until(() => !document.querySelector(".lock-screen") && document.querySelector("textarea")))
    return "still locked";
return "unlocked: " + document.querySelector("textarea").value.split("\n")[0];'

probe_answer() { grep '^quillpad-e2e-probe: ' "${PROGRAM_LOG}" | head -n1; }
# The lock screen's blue "解锁" button is drawn where the text would be.
lock_screen_drawn() {
    awk -v s="$(colour_share 236 354 16 18 '#3886ED')" 'BEGIN { exit !(s > 0.5) }'
}

unlock_from_lock_screen() {
    wait_until 20 lock_screen_drawn || fail "no lock screen drawn"
    import -window root "${E2E_DIR}/lock-screen-$1.png"
    [[ -z "$(probe_answer)" ]] || fail "the probe ended early: $(probe_answer)"
    click_to_focus "${note}" "${LOCK_INPUT[@]}"
    xdotool type --delay 30 "${PASSWORD}"
    xdotool key Return
    wait_until 20 grep -q '^quillpad-e2e-probe: ' "${PROGRAM_LOG}" || fail "the note did not unlock"
    [[ "$(probe_answer)" == 'quillpad-e2e-probe: "unlocked: 欢迎使用Tacklo Quillpad！"' ]] ||
        fail "after unlocking: $(probe_answer)"
}

start_program
note=$(wait_for_visible_window 便签)
sleep 2  # the page has drawn its header
text_bytes=$(sql "SELECT length(CAST(content AS BLOB)) FROM notes")

settings=$(open_settings_at 480 60)
click_to_focus "${settings}" "${FIRST_PASSWORD_FIELD[@]}"
xdotool type --delay 30 "${PASSWORD}"
sleep 1  # the page takes keys and clicks on separate paths: let the keys land first
click "${SET_BUTTON[@]}"
wait_until 20 sql_has_row "SELECT 1 FROM kv WHERE k='vault_session_salt'" || fail "no master password stored"
[[ "$(sql "SELECT v FROM kv WHERE k='vault_verifier'")" == '$argon2id$v=19$m=19456,t=2,p=1$'* ]] ||
    fail "verifier: $(sql "SELECT v FROM kv WHERE k='vault_verifier'")"

click_to_focus "${note}" 300 420
click "${NOTE_MORE_BUTTON[@]}"
sleep 1
click "${ENCRYPT_ITEM[@]}"
wait_until 20 sql_has_row "SELECT 1 FROM notes WHERE encrypted=1" || fail "the note was not encrypted"
[[ "$(sql "SELECT content || '|' || length(cipher) FROM notes")" == "|$((text_bytes + 32))" ]] ||
    fail "stored: $(sql "SELECT content || '|' || length(cipher) FROM notes"), text of ${text_bytes} bytes"
grep -q -- "${PASSWORD}" "${DATA_DIR}"/logs/* "${PROGRAM_LOG}" && fail "the password reached a log"

click_to_focus "${settings}" "${LOCK_BUTTON[@]}"
unlock_from_lock_screen first-run

stop_program
start_program
note=$(wait_for_visible_window 便签)
sleep 3  # a note that would open unlocked has drawn its text by now
unlock_from_lock_screen after-restart
[[ "$(sql "SELECT encrypted || content FROM notes")" == "1" ]] || fail "the text left the blob"
echo "PASS"
