#!/usr/bin/env bash
# The system's suspend, as logind announces it, saves the game as going to the background
# does, before the delay lock is given back; waking takes the lock again. The private bus
# plays the system bus too, with the stand-in logind on it.
# suspend.sh PROGRAM NOTIFICATION_SERVER WORK_DIR   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/private-bus.sh"
begin_bus_test "$@"
export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS

wait_for() {  # COUNT LINE: until the server has logged LINE COUNT times
  for _ in $(seq 1 1000); do
    [ "$(grep -cx "$2" "$server_log")" -ge "$1" ] && return 0
    sleep 0.02
  done
  fail "the server never logged \"$2\" $1 time(s)"
}
sleep_signal() {
  dbus-send --session --dest=org.freedesktop.login1 --type=method_call --print-reply /org/tinyisles/Test \
    org.tinyisles.Test.Sleep "boolean:$1" >/dev/null
}

"$program" --data-dir "$work/data" --log "$work/game.log" >/dev/null 2>&1 & game=$!
bus_pids+=($game)
wait_for 1 "inhibit sleep delay"
for _ in $(seq 1 1000); do grep -q 'language:' "$work/game.log" 2>/dev/null && break; sleep 0.02; done
sleep_signal true
wait_for 1 "released"
grep -q 'the system is going to sleep: saving' "$work/game.log" || fail "the suspend was not noticed"
sleep_signal false
wait_for 2 "inhibit sleep delay"
# Ended without a chance to save: what is stored is what the suspend saved.
kill -KILL $game
wait $game 2>/dev/null || true
printf 'dump-save %s\nquit\n' "$work/record.json" > "$work/dump.script"
"$program" --headless --data-dir "$work/data" --script "$work/dump.script" >/dev/null 2>&1
away=$(grep -o '"awayOA": *[0-9.e+-]*' "$work/record.json" | grep -o '[0-9.e+-]*$' || true)
awk -v a="${away:-0}" 'BEGIN { exit !(a > 40000) }' || fail "the suspend did not save the time away (awayOA ${away:-none})"
echo "suspend saves: ok"
