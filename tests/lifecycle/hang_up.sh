#!/usr/bin/env bash
# A window whose terminal closes (SIGHUP) saves as going to the background does and ends
# cleanly, as it does for SIGTERM and closing the window. Run under xvfb-run.
# hang_up.sh PROGRAM WORK_DIR
set -euo pipefail
program=$1 work=$2
rm -rf "$work"; mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; cat "$work/game.log" >&2 2>/dev/null || true; exit 1; }
"$program" --data-dir "$work/data" --log "$work/game.log" >/dev/null 2>&1 & game=$!
for _ in $(seq 1 500); do grep -q 'start-up: three frames' "$work/game.log" 2>/dev/null && break; sleep 0.02; done
grep -q 'start-up: three frames' "$work/game.log" || { kill $game; fail "the window did not come up"; }
kill -HUP $game
status=0; wait $game || status=$?
[ "$status" = 0 ] || fail "SIGHUP ended the window with status $status"
printf 'dump-save %s\nquit\n' "$work/record.json" > "$work/dump.script"
"$program" --headless --size 108x192 --data-dir "$work/data" --script "$work/dump.script" >/dev/null 2>&1 || fail "no record to read"
away=$(grep -o '"awayOA":[0-9.e+-]*' "$work/record.json" | grep -o '[0-9.e+-]*$' || true)
awk -v a="${away:-0}" 'BEGIN { exit !(a > 40000) }' || fail "SIGHUP did not save the time away (awayOA ${away:-none})"
echo "SIGHUP in a window saves: ok"
