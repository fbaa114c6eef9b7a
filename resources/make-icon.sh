#!/usr/bin/env bash
# Draws the program icon, a padlock, with ImageMagick and writes resources/vossbar.ico:
# 32x32 and 16x16, 32-bit colour with alpha. Each size is drawn on its own pixel grid
# so that the small one stays crisp. Run it again after changing the drawing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shackle='#5E6B7A'
body='#E8A628'
body_dark='#8A5A00'
body_light='#F9D77E'
keyhole='#3A2606'

# 32x32: a steel shackle over a gold body with a keyhole.
convert -size 32x32 xc:none \
  -fill none -stroke "$shackle" -strokewidth 2.6 \
  -draw "ellipse 15.5,11 6,6.5 180,360" \
  -draw "line 9.5,11 9.5,15" -draw "line 21.5,11 21.5,15" \
  -stroke "$body_dark" -strokewidth 1 -fill "$body" \
  -draw "roundrectangle 5,14 26,29 3,3" \
  -stroke "$body_light" -draw "line 7,16 24,16" \
  -stroke none -fill "$keyhole" \
  -draw "circle 15.5,20.5 15.5,18.2" -draw "rectangle 14.5,21 16.5,25.5" \
  "PNG32:$work/lock32.png"

# 16x16: the same padlock, fewer pixels.
convert -size 16x16 xc:none \
  -fill none -stroke "$shackle" -strokewidth 2 \
  -draw "ellipse 7.5,5.5 3,3 180,360" \
  -draw "line 4.5,5.5 4.5,8" -draw "line 10.5,5.5 10.5,8" \
  +antialias -stroke "$body_dark" -strokewidth 1 -fill "$body" \
  -draw "rectangle 2,7 13,14" \
  -stroke none -fill "$keyhole" -draw "rectangle 7,9 8,12" \
  "PNG32:$work/lock16.png"

convert "$work/lock32.png" "$work/lock16.png" "$here/vossbar.ico"
echo "wrote $here/vossbar.ico"
