#!/bin/sh
# Busy frame rate and draws per frame of the browser build in headless Chromium on a phone
# screen (390x844 CSS pixels at device pixel ratio 3, WebGL through SwiftShader), for the page
# as built and, side by side, with the drawing of before: every half-hidden picture cut into
# the pieces that show, and what lies under a dim drawn every frame.
#   bench/web-frames.sh [SITE_DIR]      (default build/web/site; run tools/build-web first)
# Each run is a new player's first screen (the welcome over a dim, the sea moving) for 20 s;
# the page logs its own figures every five seconds and the second and third are printed.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
site=$(realpath "${1:-$here/build/web/site}")
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
port=$((20000 + $$ % 20000))

run() {  # label environment-as-JS
  rm -rf "$work/site" "$work/profile"
  cp -r "$site" "$work/site"
  rm -f "$work/site/sw.js"  # every run loads what it was given
  # The page's own settings, for this copy only: frames paced as while something moves.
  sed -i "s|<script src=\"loader.js\"></script>|<script>Module.preRun = [() => { ENV.TINY_ISLES_FRAME_LOG = 'busy'; $2 }];</script>\n&|" \
    "$work/site/index.html"
  grep -q TINY_ISLES_FRAME_LOG "$work/site/index.html" || { echo "web-frames.sh: cannot set the page's frame log" >&2; exit 1; }
  (cd "$work/site" && exec python3 -m http.server --bind 127.0.0.1 $port >/dev/null 2>&1) & server=$!
  sleep 1
  timeout 28 chromium --headless=new --no-sandbox --use-angle=swiftshader --user-data-dir="$work/profile" \
    --window-size=390,844 --force-device-scale-factor=3 --enable-logging=stderr --v=0 \
    "http://127.0.0.1:$port/?language=EN&clock=2026-12-23T10:00:00" 2>"$work/log" >/dev/null || true
  kill $server 2>/dev/null; wait $server 2>/dev/null || true
  renderer=$(sed -n 's/.*drawing with the \([a-z0-9]*\) renderer.*/\1/p' "$work/log" | head -1)
  grep -o 'frames: [^"]*' "$work/log" | sed -n '2,3p' | sed "s/^/  $1 ($renderer)  /"
}

echo "== 390x844 at device pixel ratio 3"
for round in 1 2; do
  run before "ENV.TINY_ISLES_CUT = 'pieces'; ENV.TINY_ISLES_UNDER_DIM = 'redraw';"
  run after ""
done
