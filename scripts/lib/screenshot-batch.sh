#!/usr/bin/env bash
# Two pictures of a batch in the built-in skin, taken in a Wine virtual desktop (so that Wine
# draws the captions): the main window with several files and a folder chosen and the
# batch's progress window beside it, then the batch's summary after a cancel:
#   screenshot-batch.sh OUT_DIR     writes OUT_DIR/batch-progress.png, OUT_DIR/batch-summary.png
# Needs the wintests tree's screenshot_driver.exe. A prefix of its own, as the desktop's.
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
desktop=vossbar-batch-$$
wine explorer "/desktop=$desktop,780x420" "$driver" batch "Z:$stages" \
  </dev/null >"$stages/driver.log" 2>&1 &
runner=$!
for stage in batch-progress batch-summary; do
  vossbar_await_stage "$stages" "$stage" "$stages/driver.log"
  import -window "$(xdotool search --name "^$desktop" | head -n 1)" "$out/$stage.png"
  echo "wrote $out/$stage.png"
  vossbar_end_stage "$stages" "$stage"
done
wait "$runner" || true
wineserver -k >/dev/null 2>&1 || true
