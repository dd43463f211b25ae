#!/usr/bin/env bash
# Draws the player's pictures with ImageMagick: the program icon (mp3.png, 32 x 32, and the
# desktop's larger sizes), the Play button's "start" (green triangle) and "stop" (red square)
# pictures and the previous and next buttons' pictures (16 x 16, on white).
# The PNGs are kept in the repository; run this again after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 16x16 xc:white -fill '#1e9e1e' -stroke '#0b6b0b' -draw 'polygon 4,2 13,8 4,14' \
  -strip PNG32:start.png
convert -size 16x16 xc:white -fill '#d01818' -stroke '#8a0c0c' -draw 'rectangle 3,3 12,12' \
  -strip PNG32:stop.png
# A note on a sky-blue disc, drawn on a 32 x 32 grid and scaled for the larger desktop icons
# (mp3-48.png, ...); mp3.svg is the same drawing as a vector.
draw_icon() { # size, file
  local scale shift
  scale=$(awk "BEGIN { print $1 / 32 }")
  shift=$(awk "BEGIN { print ($1 / 32 - 1) / 2 }")
  convert -size "$1x$1" xc:none -affine "$scale,0,0,$scale,$shift,$shift" \
    -fill '#a6caf0' -stroke '#2a5d9a' -strokewidth 2 -draw 'circle 16,16 16,2' \
    -fill '#10305a' -stroke none -draw 'ellipse 12,22 5,4 0,360' -draw 'ellipse 22,20 5,4 0,360' \
    -draw 'rectangle 15,8 17,22' -draw 'rectangle 25,6 27,20' -draw 'polygon 15,8 27,6 27,10 15,12' \
    -strip "PNG32:$2"
}
draw_icon 32 mp3.png
for size in 48 64 128; do
  draw_icon "$size" "mp3-$size.png"
done
# Previous and next song: two triangles pointing left or right.
convert -size 16x16 xc:white -fill '#303030' -stroke none -draw 'polygon 8,3 1,8 8,13' -draw 'polygon 15,3 8,8 15,13' \
  -strip PNG32:zurueck.png
convert -size 16x16 xc:white -fill '#303030' -stroke none -draw 'polygon 1,3 8,8 1,13' -draw 'polygon 8,3 15,8 8,13' \
  -strip PNG32:vor.png

# The same pixels as RGBA bytes for the program, which shows them without an image decoder.
{
  echo "// Made by make_pictures.sh from the PNG pictures beside it: their pixels as RGBA bytes."
  echo "#pragma once"
  echo
  echo "struct PictureData {"
  echo "    const char* name;"
  echo "    int width;"
  echo "    int height;"
  echo "    const unsigned char* rgba;"
  echo "};"
  for name in mp3 start stop zurueck vor; do
    echo
    echo "inline constexpr unsigned char kPixels_${name}[] = {"
    convert "$name.png" -depth 8 rgba:- | xxd -i
    echo "};"
  done
  echo
  echo "inline constexpr PictureData kPictures[] = {"
  for name in mp3 start stop zurueck vor; do
    size=$(identify -format '%w, %h' "$name.png")
    echo "    {\"$name\", $size, kPixels_${name}},"
  done
  echo "};"
} > picture_data.h
