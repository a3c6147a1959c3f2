#!/usr/bin/env bash
# The game as a player gets it: installed into a prefix, checked by the desktop's validators,
# moved elsewhere as a whole, started headless, started from its menu entry in a window, and
# asked to quit by the session (SIGTERM), which must save as going to the background does.
# installed.sh BUILD_DIR WORK_DIR [WINDOW=1|0]
set -euo pipefail
build=$1
work=$2
window=${3:-1}
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in games/tiny-isles share/tiny-isles/assets/index.json share/applications/org.tinyisles.TinyIsles.desktop \
         share/metainfo/org.tinyisles.TinyIsles.metainfo.xml share/man/man6/tiny-isles.6.gz share/doc/tiny-isles/copyright share/doc/tiny-isles/changelog.gz \
         share/icons/hicolor/scalable/apps/org.tinyisles.TinyIsles.svg; do
  [ -f "$work/prefix/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256 512; do
  png=$work/prefix/share/icons/hicolor/${size}x${size}/apps/org.tinyisles.TinyIsles.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # PNG header: width and height as big-endian words at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done

desktop-file-validate "$work/prefix/share/applications/org.tinyisles.TinyIsles.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/org.tinyisles.TinyIsles.metainfo.xml"

# Every option --help lists is in the man page, and the other way round.
help_options=$("$work/prefix/games/tiny-isles" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
man_options=$(zcat "$work/prefix/share/man/man6/tiny-isles.6.gz" | sed 's/\\-/-/g' | grep '^\.B' | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ "$help_options" = "$man_options" ] || fail "--help and the man page differ: $(diff <(echo "$help_options") <(echo "$man_options") | tr '\n' ' ')"

# Moved as a whole, the program still finds its assets.
mv "$work/prefix" "$work/moved"
"$work/moved/games/tiny-isles" --headless --frames 5 --data-dir "$work/data-headless" --log "$work/headless.log" \
  --screenshot "$work/headless.png" >/dev/null 2>&1 || fail "the installed game did not run headless (log: $work/headless.log)"
[ -s "$work/headless.png" ] || fail "no picture from the installed game"

# Reads the stored record's awayOA through the game itself.
away_of() {
  printf 'dump-save %s\nquit\n' "$work/record.json" > "$work/dump.script"
  "$work/moved/games/tiny-isles" --headless --data-dir "$1" --script "$work/dump.script" >/dev/null 2>&1
  grep -o '"awayOA": *[0-9.e+-]*' "$work/record.json" | grep -o '[0-9.e+-]*$'
}

# Asked to quit by the session: the run ends cleanly and the record says when the player left.
# The command writes the game's process id to $work/game.pid.
quit_saves() {  # DATA_DIR COMMAND...
  local data=$1; shift
  rm -f "$work/game.pid"
  "$@" & local outer=$!
  # Up once the first save is there (in the store's file or its write-ahead log).
  for _ in $(seq 1 600); do
    [ -s "$work/game.pid" ] && cat "$data"/settings.sqlite* 2>/dev/null | grep -aq '"awayOA"' && break
    kill -0 $outer 2>/dev/null || fail "the game ended before it was asked to"
    sleep 0.05
  done
  kill -TERM "$(cat "$work/game.pid")"
  wait $outer || fail "the game did not end cleanly on SIGTERM"
  local away
  away=$(away_of "$data")
  [ -n "$away" ] && awk -v a="$away" 'BEGIN { exit !(a > 40000) }' || fail "SIGTERM did not save the time away (awayOA $away)"
}
quit_saves "$work/data-term" sh -c 'echo $$ > "$0"; exec "$@"' "$work/game.pid" \
  "$work/moved/games/tiny-isles" --headless --data-dir "$work/data-term" --log "$work/term.log"

if [ "$window" = 1 ] && command -v xvfb-run >/dev/null; then
  # From the menu entry, as a desktop starts it: its Exec line, the program found on PATH.
  exec_line=$(sed -n 's/^Exec=//p' "$work/moved/share/applications/org.tinyisles.TinyIsles.desktop")
  export XDG_DATA_HOME=$work/xdg
  quit_saves "$XDG_DATA_HOME/TinyIsles/TinyIsles" \
    env PATH="$work/moved/games:$PATH" xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'echo $$ > "$0"; exec $1' "$work/game.pid" "$exec_line"
fi
echo "installed game: ok"
