#!/usr/bin/env bash
# The opacity slider stores on every movement; dragged from one end to the
# other and let go, the database holds the value where it was let go, even
# when the stores had to wait for the database.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# Once the colour panel is open, says where its opacity slider lies in the page.
export QUILLPAD_E2E_PROBE_SCRIPT='
const slider = async () => {
    for (let i = 0; i < 600; i++) {
        const found = document.querySelector(".opacity-slider");
        if (found) return found;
        await new Promise(r => setTimeout(r, 100));
    }
};
const found = await slider();
if (!found) return "no slider";
await new Promise(r => setTimeout(r, 300));
const box = found.getBoundingClientRect();
return [Math.round(box.left), Math.round(box.right), Math.round(box.top + box.height / 2)];'

start_program
window=$(wait_for_visible_window 便签)
[[ "$(xdotool getwindowgeometry "${window}" | grep -o 'Position: [0-9,]*')" == "Position: 148,148" ]] ||
    fail "note not at 148,148"
sleep 1  # the page has drawn its header
xdotool mousemove 345 164 click 1  # the colour button in the header
wait_until 20 grep -q '^quillpad-e2e-probe: \[' "${PROGRAM_LOG}" ||
    fail "no opacity slider: $(grep probe "${PROGRAM_LOG}")"
read -r left right middle < <(grep '^quillpad-e2e-probe: \[' "${PROGRAM_LOG}" | tr -d '[]' | tr ',' ' ' | cut -d' ' -f2-)
left=$((148 + left + 1)) right=$((148 + right - 1)) middle=$((148 + middle))

drag_slider() {  # from x to x along the slider, in many small movements as fast as a hand
    local from=$1 to=$2 steps=30 step moves=()
    for ((step = 1; step <= steps; step++)); do
        moves+=(mousemove $((from + (to - from) * step / steps)) "${middle}" sleep 0.01)
    done
    xdotool mousemove "${from}" "${middle}" mousedown 1 "${moves[@]}" mouseup 1
}
opacity_is() { [[ "$(sql "SELECT opacity FROM notes")" == "$1" ]]; }
expect_opacity() {  # stored, and still so once every answer is in
    wait_until 10 opacity_is "$1" || fail "opacity $(sql "SELECT opacity FROM notes"), slider let go at $1"
    sleep 1
    opacity_is "$1" || fail "opacity went on to $(sql "SELECT opacity FROM notes") after $1"
}

# Another writer holds the database meanwhile, so the stores of a drag are
# all waiting at once, as they do whenever the database is busy.
drag_while_database_busy() {  # from x to x
    { echo "BEGIN IMMEDIATE;"; sleep 2; echo "COMMIT;"; } | sqlite3 -batch -cmd ".timeout 5000" "${DB}" &
    sleep 0.5
    drag_slider "$1" "$2"
    wait $!
}

drag_while_database_busy "${right}" "${left}"
expect_opacity 0.3
drag_while_database_busy "${left}" "${right}"
expect_opacity 1.0
echo "PASS"
