#!/usr/bin/env bash
# A reminder through the real program on a private session bus with a stand-in notification
# service: a new player's first island schedules it, it is shown two hours into the absence
# and withdrawn on return. Skips (77) only where dbus-daemon is not installed.
# reminder.sh PROGRAM NOTIFICATION_SERVER WORK_DIR
set -euo pipefail

source "$(dirname "$0")/private-bus.sh"
begin_bus_test "$@"

cat > "$work/away.script" <<'SCRIPT'
frames 30
background
clock +1h59m
frames 2
clock +1m
frames 2
foreground
frames 2
quit
SCRIPT
"$program" --headless --desktop-notifications --size 108x192 --clock 2026-12-23T10:00:00 --seed 1 \
  --data-dir "$work/data" --log "$work/game.log" --script "$work/away.script" >/dev/null 2>&1 || fail "the game failed (log: $work/game.log)"

grep -q '^notify 1 app=Tiny Isles icon=org.tinyisles.TinyIsles entry=org.tinyisles.TinyIsles summary=Tiny Isles body=.\+' "$work/server.log" \
  || fail "no reminder reached the desktop"
[ "$(grep -c '^notify' "$work/server.log")" = 1 ] || fail "more than one reminder for one absence"
grep -q '^close 1$' "$work/server.log" || fail "the reminder was not withdrawn on return"
echo "reminder shown and withdrawn: ok"
