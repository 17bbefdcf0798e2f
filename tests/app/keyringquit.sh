#!/usr/bin/env bash
# Usage: keyringquit.sh PATH_TO_KESTRELCAPTURE
#        (inside a test desktop and tests/support/private-keyring.sh: DISPLAY set, a private
#        session bus with its own unlocked keyring)
#
# The program's end while the keyring's unlock prompt is open: the upload token is in a locked
# keyring, so the program's first read of it opens "Unlock Login Keyring", which nobody
# answers. SIGTERM then ends the program at once with status 0, without waiting for the prompt,
# and the prompt goes with it.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "the program ends without waiting for an open keyring prompt" "quit with a keyring prompt"; }

desktop_script_start xdotool secret-tool gdbus
[[ "${KC_PRIVATE_KEYRING:-}" == 1 ]] || { problem="run through tests/support/private-keyring.sh"; finish; }

printf 'kc-test-token' | secret-tool store --label=Token service com.quorvian.zephyrsnap account cloud_upload_token ||
    { problem="couldn't store the token"; finish; }
gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
    --method org.freedesktop.Secret.Service.Lock "['/org/freedesktop/secrets/collection/login']" >/dev/null ||
    { problem="couldn't lock the keyring"; finish; }

# The keyring's prompter, which the test's bus doesn't start by itself. It ends once it has
# had nothing to ask for a few seconds: it is started again until the program's prompt keeps it.
keep_prompter() {
    while NO_AT_BRIDGE=1 /usr/libexec/gcr-prompter >/dev/null 2>&1; do :; done
}
keep_prompter &
helpers+=("$!")
gdbus wait --session --timeout 30 org.gnome.keyring.SystemPrompter || { problem="the keyring's prompter didn't start"; finish; }

mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" \
    "$binary" --background >>"$root/stdout" 2>>"$root/stderr" &
pid=$!
prompt_open() { search_windows --onlyvisible --name '^Unlock Login Keyring$' >/dev/null; }
poll 300 prompt_open || { problem="the token's read opened no unlock prompt"; finish; }
poll 100 catches "$pid" 15 || { problem="never installed a SIGTERM handler"; finish; }

kill -s TERM "$pid"
poll 150 gone "$pid" || { problem="still running 15 s after SIGTERM, with the prompt open"; finish; }
wait "$pid"
status=$?
pid=""
((status == 0)) || { problem="ended with status $status"; finish; }
prompt_closed() { ! prompt_open; }
poll 100 prompt_closed || problem="the prompt stayed open after the program ended"
finish
