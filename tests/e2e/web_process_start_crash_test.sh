#!/usr/bin/env bash
# A web process that dies while the notes are loading at start still brings
# every note window up: each view is loaded again, a window whose page never
# says it is ready is not left waiting, and each death is logged with its reason.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

web_process() { pgrep -P "${PROGRAM_PID}" -x WebKitWebProces | head -n1 | grep .; }
shown_notes() { { xdotool search --onlyvisible --name 便签 2>/dev/null || true; } | wc -l; }
readonly NOTES=6

# Five more notes beside the welcome note, stored by a first run.
start_program
wait_for_visible_window 便签 >/dev/null
wait_until 10 note_count_is 1 || fail "no welcome note"
stop_program
now=$(date +%s%3N)
for i in 1 2 3 4 5; do
    sql "INSERT INTO notes (id, content, color, font_size, opacity, pinned, collapsed, todo, remind_fired,
        encrypted, readonly, deleted, device, content_hash, created_at, updated_at, x, y, width, height)
        VALUES ('00000000000000000000000${i}', '便签 ${i}', 'blue', 14, 0.98, 0, 0, 0, 0, 0, 0, 0, '',
        'h${i}', ${now}, ${now}, $((i * 150)), 420, 240, 200)"
done

# WebKit ends the whole program itself (g_error "readPIDFromPeer") when its
# web process dies before it has told its process id: no program can recover
# from that, so such a start is tried again, at most twice.
windows_up_or_aborted() { visible_window_count_is 便签 ${NOTES} || process_gone "${PROGRAM_PID}"; }
aborted_by_webkit() { process_gone "${PROGRAM_PID}" && grep -q readPIDFromPeer "${PROGRAM_LOG}"; }

# The web process is killed at several moments of the start-up: as soon as it
# exists, and while the pages load.
for delay in 0 0.2 0.5 1; do
    for attempt in 1 2 3; do
        start_program
        wait_until 20 web_process || fail "no web process"
        sleep "${delay}"
        victim=$(web_process) || fail "the web process went away by itself"
        kill -KILL "${victim}"
        wait_until 60 windows_up_or_aborted || true
        aborted_by_webkit && (( attempt < 3 )) && { stop_program; continue; }
        break
    done
    visible_window_count_is 便签 ${NOTES} ||
        fail "after the web process died ${delay} s into the start only $(shown_notes) of ${NOTES} note windows showed"
    program_running || fail "the program ended with its web process"
    grep -q "WARN quillpad_lib::shell: 网页进程已结束（crashed）" "${DATA_DIR}"/logs/quillpad.log.* ||
        fail "the web process's death was not logged"
    stop_program
done

# A web process that hangs during start-up: past the wait for their pages the
# windows do not stay away; the hung process is ended and the pages come up
# in a new one.
start_program
wait_until 20 web_process || fail "no web process"
hung=$(web_process)
kill -STOP "${hung}"
wait_until 60 visible_window_count_is 便签 ${NOTES} ||
    fail "with a hung web process only $(shown_notes) of ${NOTES} note windows showed"
program_running || fail "the program ended with its hung web process"
wait_until 10 sh -c "pgrep -P ${PROGRAM_PID} -x WebKitWebProces | grep -vx ${hung}" || fail "no new web process"
grep -q "网页进程无响应" "${DATA_DIR}"/logs/quillpad.log.* || fail "the hung web process was not logged"
kill -KILL "${hung}" 2>/dev/null || true
echo "PASS"
