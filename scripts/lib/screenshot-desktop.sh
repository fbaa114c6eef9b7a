#!/usr/bin/env bash
# Pictures in the built-in skin taken in a Wine virtual desktop (so that Wine draws the
# captions):
#   screenshot-desktop.sh OUT.png          the main window, the help window and a message box
#                                          side by side
#   screenshot-desktop.sh --batch OUT_DIR  a batch: the main window with several files and a
#                                          folder chosen and the batch's progress window
#                                          (batch-progress.png), then its summary after a
#                                          cancel (batch-summary.png)
# Needs the wintests tree's screenshot_driver.exe. The desktop runs in a Wine prefix of its
# own: a virtual desktop changes the screen size that the prefix's later programs see.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$1" = --batch ]; then
  mode=batch size=780x420 shots=("batch-progress:$2/batch-progress.png" "batch-summary:$2/batch-summary.png")
else
  mode=desktop size=840x400 shots=("desktop:$1")
fi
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
wine explorer "/desktop=$desktop,$size" "$driver" "$mode" "Z:$stages" \
  </dev/null >"$stages/driver.log" 2>&1 &
runner=$!
for shot in "${shots[@]}"; do
  stage=${shot%%:*} out=${shot#*:}
  vossbar_await_stage "$stages" "$stage" "$stages/driver.log"
  import -window "$(xdotool search --name "^$desktop" | head -n 1)" "$out"
  echo "wrote $out"
  vossbar_end_stage "$stages" "$stage"
done
wait "$runner" || true
wineserver -k >/dev/null 2>&1 || true
