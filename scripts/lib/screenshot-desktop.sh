#!/usr/bin/env bash
# One picture of the main window, the help window and a message box side by side, in the
# built-in skin, taken in a Wine virtual desktop (so that Wine draws the captions):
#   screenshot-desktop.sh OUT.png
# Needs the wintests tree's screenshot_driver.exe. The desktop runs in a Wine prefix of its
# own: a virtual desktop changes the screen size that the prefix's later programs see.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
export VOSSBAR_WINEPREFIX=${VOSSBAR_BUILD_DIR:-$root/build}/wineprefix-desktop
source "$root/scripts/lib/wine-env.sh"
vossbar_ensure_display
vossbar_ensure_prefix
vossbar_ensure_wineserver
driver=$VOSSBAR_BUILD_DIR/wintests/tests/startup/screenshot_driver.exe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
desktop=vossbar-shot-$$
wine explorer "/desktop=$desktop,840x400" "$driver" "Z:$work/ready" "Z:$work/done" \
  </dev/null >"$work/driver.log" 2>&1 &
runner=$!
for _ in $(seq 300); do [ -f "$work/ready" ] && break; sleep 0.1; done
[ -f "$work/ready" ] || { cat "$work/driver.log" >&2; echo "the windows did not come up" >&2; exit 1; }
window=$(xdotool search --name "^$desktop" | head -n 1)
import -window "$window" "$out"
touch "$work/done"
wait "$runner" || true
wineserver -k >/dev/null 2>&1 || true
echo "wrote $out"
