#!/usr/bin/env bash
# Runs a command with a Secret Service of its own: a private D-Bus session (dbus-run-session,
# starting no service on demand: session-bus.conf)
# with gnome-keyring-daemon's secrets component, unlocked with a throwaway password, which
# makes a fresh "login" collection (the default one) in a temporary home. Every daemon is
# ended by its process id; the home goes with it.
#
#   private-keyring.sh <command> [arguments...]
#
# Inside, KC_PRIVATE_KEYRING=1 says the Secret Service is the private one.
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/kc-keyring.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/runtime"
    chmod 0700 "$scratch/runtime"
    status=0
    env HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
        XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch" \
        dbus-run-session --config-file="${KC_SESSION_BUS_CONFIG:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/session-bus.conf}" -- bash "${BASH_SOURCE[0]}" --inside "$@" || status=$?
    exit "$status"
fi
shift

# The daemon stays in the foreground of its own background job, so $! is its id.
printf 'kc-test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$TMPDIR/keyring.out" 2>"$TMPDIR/keyring.err" &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true; wait "$keyring" 2>/dev/null || true' EXIT

if ! gdbus wait --session --timeout 30 org.freedesktop.secrets; then
    echo "private-keyring: the Secret Service did not start" >&2
    cat "$TMPDIR/keyring.err" >&2
    exit 1
fi
# The unlock makes the "login" collection; wait until the default alias names it.
for _ in $(seq 1 300); do
    if gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
        --method org.freedesktop.Secret.Service.ReadAlias default 2>/dev/null | grep -q collection/; then
        break
    fi
    gdbus wait --session --timeout 1 org.kestrelcapture.never 2>/dev/null || true
done

export KC_PRIVATE_KEYRING=1
status=0
"$@" || status=$?
exit "$status"
