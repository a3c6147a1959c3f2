#!/bin/sh
# Runs the game's own measures with two builds side by side, interleaved, on this machine:
#   bench/compare-builds.sh BEFORE/tiny-isles AFTER/tiny-isles
# 1. the busiest Greenland (14 pop-ups tapped, 56 hearts flying, saved at each tap; the
#    script fails if anything covers the island) headless, render and update percentiles, at
#    540x960 and 1080x1920; 2. the steady home screen; 3. start-up to the first frame with an
#    existing save, and to the first frame a tap reaches the island in a window (from outside,
#    and the program's own figure); 4. the idle home screen's CPU in a window (under Xvfb: a
#    software GL), two interleaved rounds with the load average each ran under.
set -e
before=$(realpath "$1"); after=$(realpath "$2"); here=$(cd "$(dirname "$0")/.." && pwd)
save="$here/bench/scenes/busiest_greenland.save.json"
clock="--clock 2026-12-23T10:00:00"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # label binary args...
  label=$1; bin=$2; shift 2
  rm -rf "$work/data"
  out=$("$bin" --headless --data-dir "$work/data" --seed 1 $clock --save "$save" "$@" 2>/dev/null)
  echo "$out" | sed "s/^/  $label  /"
}

for size in 540x960 1080x1920; do
  echo "== busiest Greenland, hearts flying, $size"
  for round in 1 2; do
    run before "$before" --size $size --script "$here/bench/scenes/busiest_greenland.script" --bench 240
    run after "$after" --size $size --script "$here/bench/scenes/busiest_greenland.script" --bench 240
  done
  echo "== home screen, no script, $size"
  run before "$before" --size $size --bench 300
  run after "$after" --size $size --bench 300
done

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "== start-up with an existing save, headless, to the end of the first frame (ms, median of 5)"
for label in before after; do
  bin=$before; [ $label = after ] && bin=$after
  rm -rf "$work/data"; "$bin" --headless --data-dir "$work/data" $clock --save "$save" --frames 1 >/dev/null 2>&1
  for i in 1 2 3 4 5; do t=$(date +%s%N); "$bin" --headless --data-dir "$work/data" $clock --frames 1 >/dev/null 2>&1; ms $t; done \
    | median | sed "s/^/  $label  /"
done

if command -v xvfb-run >/dev/null; then
  echo "== in a window (Xvfb): start-up to the first frame where a tap reaches the island (ms, median of 3)"
  # Frames: the opening clouds take taps until they are gone (frame 73) before; after, from
  # the frame the island is loaded (frame 3).
  for label in before after; do
    bin=$before; frames=73; [ $label = after ] && { bin=$after; frames=3; }
    rm -rf "$work/data"; "$bin" --headless --data-dir "$work/data" $clock --save "$save" --frames 1 >/dev/null 2>&1
    for i in 1 2 3; do
      xvfb-run -a -s "-screen 0 1280x1024x24" sh -c "t=\$(date +%s%N); '$bin' --data-dir '$work/data' $clock --frames $frames >/dev/null 2>&1; echo \$(( (\$(date +%s%N) - t) / 1000000 ))"
    done | median | sed "s/^/  $label  (frame $frames)  /"
  done
  echo "== in a window (Xvfb): the program's own start-up figure, third frame drawn (ms after the process started, median of 5)"
  for label in before after; do
    bin=$before; [ $label = after ] && bin=$after
    rm -rf "$work/data"; "$bin" --headless --data-dir "$work/data" $clock --save "$save" --frames 1 >/dev/null 2>&1
    for i in 1 2 3 4 5; do
      xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --data-dir "$work/data" $clock --frames 4 2>&1 | sed -n 's/.*three frames drawn \([0-9]*\) ms.*/\1/p'
    done | median | sed "s/^$/(not logged by this build)/; s/^/  $label  /"
  done
  # The machine may be shared: two rounds, interleaved, each with the load it ran under.
  for size in 540x960 1080x1920; do
    echo "== idle home screen CPU in a window, $size (percent of one core, seconds 5 to 25)"
    for round in 1 2; do
      for label in before after; do
        bin=$before; [ $label = after ] && bin=$after
        rm -rf "$work/data"; "$bin" --headless --data-dir "$work/data" $clock --save "$save" --frames 1 >/dev/null 2>&1
        xvfb-run -a -s "-screen 0 1280x2048x24" sh -c "
          '$bin' --data-dir '$work/data' $clock --size $size >/dev/null 2>&1 & pid=\$!
          sleep 5; a=\$(awk '{print \$14+\$15}' /proc/\$pid/stat); sleep 20; b=\$(awk '{print \$14+\$15}' /proc/\$pid/stat)
          kill \$pid; wait \$pid 2>/dev/null
          echo \$(( (b - a) * 100 / \$(getconf CLK_TCK) / 20 ))%  load \$(cut -d' ' -f1 /proc/loadavg)" | sed "s/^/  $label  /"
      done
    done
  done
fi
