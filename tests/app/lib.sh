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

# True once process $1 has a handler for signal number $2 (bit n-1 of SigCgt in its status).
catches() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] && (((16#$mask >> ($2 - 1)) & 1))
}
