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
source "$root/scripts/lib/screenshot-stages.sh"
vossbar_ensure_display
vossbar_ensure_prefix
vossbar_ensure_wineserver
driver=$VOSSBAR_BUILD_DIR/wintests/tests/startup/screenshot_driver.exe

stages=$(mktemp -d)
trap 'rm -rf "$stages"' EXIT
desktop=vossbar-shot-$$
wine explorer "/desktop=$desktop,840x400" "$driver" desktop "Z:$stages" \
  </dev/null >"$stages/driver.log" 2>&1 &
runner=$!
vossbar_await_stage "$stages" desktop "$stages/driver.log"
import -window "$(xdotool search --name "^$desktop" | head -n 1)" "$out"
vossbar_end_stage "$stages" desktop
wait "$runner" || true
wineserver -k >/dev/null 2>&1 || true
echo "wrote $out"
