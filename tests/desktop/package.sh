#!/usr/bin/env bash
# The Debian package as a distribution would meet it: made by CPack from this build, then read
# by lintian, which must find nothing to warn of (its informational notes are printed only).
# package.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
command -v lintian >/dev/null || { echo "lintian is not installed: skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)
contents=$(dpkg-deb -c "$deb")
grep -q " ./usr/games/tiny-isles$" <<<"$contents" || { echo "FAIL: the program is not in /usr/games"; exit 1; }
# Root may run lintian (it says so once); the package's own findings decide.
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$deb" 2>&1 \
  | grep -v 'running with root privileges' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || { echo "FAIL: lintian found errors or warnings"; exit 1; }
echo "package: ok ($(basename "$deb"))"
