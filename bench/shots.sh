#!/bin/sh
# Takes the screenshots of every scenario script and of the busy home screen (the busiest
# Greenland's record: every slot built, every diary page collected, so no award covers it)
# in a few languages with one build, for bench/compare-shots.py.
#   bench/shots.sh BUILD/tiny-isles OUT_DIR
set -e
bin=$(realpath "$1"); out=$(realpath -m "$2"); here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"; work=$(mktemp -d)
for script in "$here"/tests/scenarios/*.script; do
  grep -q '^screenshot' "$script" || continue
  name=$(basename "$script" .script)
  args=$(sed -n 's/^# args: //p' "$script")
  save=$(sed -n 's/^# save: //p' "$script")
  rm -rf "$work/run"; mkdir -p "$work/run"
  (cd "$work/run" && "$bin" --headless --data-dir data --seed 1 --script "$script" $args \
     ${save:+--save "$here/tests/scenarios/$save"} >/dev/null 2>&1) || true
  for shot in "$work"/run/*.png; do [ -f "$shot" ] && cp "$shot" "$out/$name-$(basename "$shot")"; done
done
cp "$here/bench/scenes/screens.script" "$work/home.script"
for lang in EN RU JPN THAI; do
  rm -rf "$work/run"; mkdir -p "$work/run"
  (cd "$work/run" && "$bin" --headless --data-dir data --seed 1 --clock 2026-12-23T10:00:00 --language $lang \
     --save "$here/bench/scenes/busiest_greenland.save.json" --script "$work/home.script" >/dev/null 2>&1) || true
  for shot in "$work"/run/*.png; do [ -f "$shot" ] && cp "$shot" "$out/busy-$lang-$(basename "$shot")"; done
done
rm -rf "$work"
ls "$out"
