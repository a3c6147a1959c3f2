# Sourced by the desktop tests: a private session bus with the stand-in notification service,
# both stopped when the test's shell exits. Sets DBUS_SESSION_BUS_ADDRESS. Skips (77) only
# where dbus-daemon is not installed.

# begin_bus_test PROGRAM NOTIFICATION_SERVER WORK_DIR: sets program, server and work, makes
# the work folder afresh and starts the bus.
begin_bus_test() {
  program=$1
  server=$2
  work=$3
  rm -rf "$work"
  mkdir -p "$work"
  start_private_bus "$work" "$server"
}

# Stops the test with what the game and the server logged.
fail() { echo "FAIL: $*" >&2; cat "$work"/*.log >&2 2>/dev/null || true; exit 1; }

# start_private_bus WORK_DIR NOTIFICATION_SERVER
start_private_bus() {
  local dir=$1 server=$2
  command -v dbus-daemon >/dev/null || { echo "dbus-daemon is not installed"; exit 77; }
  cat > "$dir/bus.conf" <<CONF
<busconfig><type>session</type><listen>unix:dir=$dir</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
  bus_pids=()
  trap 'for p in "${bus_pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true' EXIT
  exec 3< <(dbus-daemon --config-file="$dir/bus.conf" --nofork --print-address 2>/dev/null)
  bus_pids+=($!)
  local address
  read -r -u 3 address || fail "dbus-daemon gave no address"
  export DBUS_SESSION_BUS_ADDRESS=$address
  server_log=$dir/server.log
  "$server" "$server_log" & bus_pids+=($!)
  for _ in $(seq 1 500); do grep -qx ready "$server_log" 2>/dev/null && return 0; sleep 0.02; done
  fail "the notification server did not come up"
}
