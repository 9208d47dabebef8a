#!/bin/sh
# Renders the application icon (icons/korvelin.svg) into the PNG sizes that the
# program embeds and installs. Needs rsvg-convert (Debian: librsvg2-bin), a
# tool for whoever changes the drawing; the build itself uses the committed PNGs.
set -eu
cd "$(dirname "$0")/../icons"
for n in 32 48 128 256; do
  rsvg-convert --width "$n" --height "$n" --keep-aspect-ratio korvelin.svg -o "korvelin-$n.png"
done
