#!/usr/bin/env bash
# Two copies of the game on one data folder, started and ended in every order: only the first
# writes. A later headless start ends at once with status 4 and a message, touching neither
# the record nor the reminders; a later start in a window brings the open window forward and
# ends. A copy killed outright frees the folder for the next start. Skips (77) only where
# dbus-daemon is not installed; the window cases run only with a display (xvfb-run).
# two_copies.sh PROGRAM NOTIFICATION_SERVER WORK_DIR RECORDS_DIR
set -euo pipefail
source "$(dirname "$0")/../desktop/private-bus.sh"
records=$4
begin_bus_test "$1" "$2" "$3"
data=$work/data

# The record a start finds, through the game itself.
happiness_kept() {
  printf 'dump-save %s\nquit\n' "$work/kept.json" > "$work/dump.script"
  "$program" --headless --data-dir "$data" --size 108x192 --script "$work/dump.script" --log "$work/reading.log" >/dev/null 2>&1 \
    || fail "the reading start failed"
  grep -o '"happiness":[0-9]*' "$work/kept.json" | grep -o '[0-9]*$'
}

# Starts the first copy (headless or in a window) with the 3000 happiness of its record and
# waits until it has saved; sets $first.
start_first() {  # headless|window
  rm -rf "$data" "$work/first.log" "$work/second.log"
  local how=()
  [ "$1" = headless ] && how=(--headless --frames 10000000 --size 108x192)
  "$program" "${how[@]}" --data-dir "$data" --save "$records/level4_rich.save.json" --log "$work/first.log" \
    >/dev/null 2>&1 & first=$!
  bus_pids+=($first)
  for _ in $(seq 1 500); do grep -q 'start-up: three frames' "$work/first.log" 2>/dev/null && break; sleep 0.02; done
  grep -q 'start-up: three frames' "$work/first.log" || fail "the first copy did not come up"
  for _ in $(seq 1 500); do cat "$data"/settings.sqlite* 2>/dev/null | grep -aq '"happiness":3000' && break; sleep 0.02; done
}

# A second start, meant to import another record (1000 happiness) over the first's.
second() {  # EXPECTED_STATUS OPTIONS...
  local expected=$1 status=0; shift
  timeout 60 "$program" "$@" --data-dir "$data" --save "$records/three_fluffies.save.json" \
    --log "$work/second.log" >/dev/null 2>"$work/second.err" || status=$?
  [ "$status" = "$expected" ] || fail "the second start ended with status $status, not $expected"
  # It never opened the store nor the reminders (the first rewrites its own file meanwhile).
  ! grep -q 'settings store: opened\|notification\|save record read' "$work/second.log" \
    || fail "the second start opened the first's store or reminders"
}

end_first() {
  kill -TERM $first
  wait $first || fail "the first copy did not end cleanly"
  [ "$(happiness_kept)" = 3000 ] || fail "the first copy's record was overwritten"
}

# Headless after headless: refused with a message, the first's record kept.
start_first headless
second 4 --headless --frames 5 --size 108x192
grep -q 'another copy of Tiny Isles is using the data folder' "$work/second.err" || fail "the second start gave no message"
end_first
# The first ended, a start on the folder goes ahead as usual.
"$program" --headless --frames 5 --size 108x192 --data-dir "$data" >/dev/null 2>&1 || fail "a start after the first ended was refused"

# Killed outright, the first leaves the folder free: the kernel drops the lock with it.
start_first headless
kill -KILL $first; wait $first 2>/dev/null || true
[ "$(happiness_kept)" = 3000 ] || fail "a start after a killed copy did not get the folder"

if [ -n "${DISPLAY:-}" ]; then
  # A window after a headless copy: nothing to bring forward, so refused like a headless start.
  start_first headless
  second 4 --frames 600
  end_first

  # Headless after a window: refused.
  start_first window
  second 4 --headless --frames 5 --size 108x192
  # A window after a window: the open one is asked to show itself, and the second ends as done.
  second 0 --frames 600
  for _ in $(seq 1 250); do grep -q 'another start on this data folder: showing the window' "$work/first.log" && break; sleep 0.02; done
  grep -q 'another start on this data folder: showing the window' "$work/first.log" || fail "the open window was not asked to show itself"
  end_first
fi
echo "two copies on one data folder: only the first writes: ok"
