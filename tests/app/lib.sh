# Shared by the tests of the real program; sourced, not run.

# Polls (every 0.1 s, up to $1 tenths) until the command in the remaining arguments succeeds.
poll() {
    local tenths=$1
    shift
    local i
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# True once process $1 has ended.
gone() {
    ! kill -0 "$1" 2>/dev/null
}

# True once process $1 has a handler for signal number $2 (bit n-1 of SigCgt in its status).
catches() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] && (((16#$mask >> ($2 - 1)) & 1))
}

# Prints PASS or FAIL for case $1 ($2: the problem, empty when it passed; $3: the program's
# standard error, shown on a failure) and counts it in $passed or $failed.
report() {
    local name=$1 problem=$2 stderr=${3:-}
    if [[ -z "$problem" ]]; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name: $problem"
        if [[ -n "$stderr" ]]; then
            echo "--- standard error ---"
            cat "$stderr" 2>/dev/null
            echo "----------------------"
        fi
        failed=$((failed + 1))
    fi
}

# Keeps a picture of the screen as $KC_SHOTS/$1.png when KC_SHOTS names a folder.
shoot() {
    if [[ -n "${KC_SHOTS:-}" ]]; then import -window root "$KC_SHOTS/$1.png"; fi
}
