#!/usr/bin/env bash
# The window minimised sleeps without drawing, yet a reminder that comes due meanwhile reaches
# the desktop's notification service on time. The reminder is the new player's first, which
# developer mode brings due twelve seconds on instead of two hours; the window is minimised
# the way a window manager marks it (_NET_WM_STATE).
# minimised.sh PROGRAM NOTIFICATION_SERVER WORK_DIR   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/private-bus.sh"
begin_bus_test "$@"
mkdir -p "$work/data"

# A set clock, so the time asleep must count on it as on the wall clock.
"$program" --dev --clock 2026-12-23T10:00:00 --data-dir "$work/data" --log "$work/game.log" >/dev/null 2>&1 & game=$!
bus_pids+=($game)
# Every wait below is for something the game says, with a deadline only against a hang.
window=
for _ in $(seq 1 3000); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Tiny Isles"/ {print $1; exit}')
  [ -n "$window" ] && break
  sleep 0.02
done
[ -n "$window" ] || fail "no window"
for _ in $(seq 1 6000); do grep -q 'notification 1 scheduled' "$work/game.log" 2>/dev/null && break; sleep 0.01; done
# The game is held while the window is marked minimised: stopped, it runs no frame, so its
# clock (set, and moving with its frames) stands still however long the machine takes, and
# its first frame back finds the window minimised.
kill -STOP $game
grep -q 'notification 1 scheduled' "$work/game.log" || { kill -CONT $game; fail "the reminder was never scheduled"; }
xprop -id "$window" -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_HIDDEN
kill -CONT $game
for _ in $(seq 1 3000); do grep -q '^notify' "$server_log" && break; sleep 0.02; done
grep -q '^notify 1 .*body=.' "$server_log" || fail "the reminder did not reach the desktop"
grep -q 'minimised: drawing stops' "$work/game.log" || fail "the window was never minimised"
# The order of the game's own lines says it was shown while the window slept.
awk '/minimised: drawing stops/ {m = 1} m && /notification 1 shown/ {f = 1} END {exit !f}' "$work/game.log" \
  || fail "the reminder came due before the window was minimised"
! grep -q 'restored: drawing again' "$work/game.log" || fail "the window came back by itself"
grep -q '^notify 1 .* actions=default$' "$server_log" || fail "the reminder has no default action to click"
# The player clicks the reminder: the game brings its window back (with no window manager
# here, the window system's answer is not waited for; the game's own line is).
gdbus call --session --dest org.freedesktop.Notifications --object-path /org/tinyisles/Test \
  --method org.tinyisles.Test.Click 1 >/dev/null
for _ in $(seq 1 150); do grep -q 'a reminder was clicked: showing the window' "$work/game.log" && break; sleep 0.02; done
grep -q 'a reminder was clicked: showing the window' "$work/game.log" || fail "a click on the reminder did not reach the game"
kill -TERM $game
wait $game || fail "the game did not end cleanly"
echo "reminder shown while minimised: ok"
