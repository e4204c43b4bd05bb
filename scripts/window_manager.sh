# Sourced by the run script, the end-to-end tests and the start-up bench.

# Succeeds once a window manager has announced itself on $DISPLAY; xprop alone
# succeeds whether or not the property is there.
window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Waits up to 5 s for the window manager: windows mapped before it is up are
# placed without it.
wait_for_window_manager() {
    local _
    for _ in $(seq 50); do
        window_manager_ready && return 0
        sleep 0.1
    done
    return 1
}
