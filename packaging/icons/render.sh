#!/usr/bin/env bash
# Renders the hicolor PNG sizes of the program's icon from its SVG drawings
# (rsvg-convert, Debian package librsvg2-bin), and the 256-pixel copy the
# program carries in its resources. Run after changing an SVG; the PNGs are
# committed.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256 512; do
    source=vantrel.svg
    [ "$size" -eq 16 ] && source=vantrel-16.svg
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" "$source" --output "hicolor/${size}x${size}/apps/vantrel.png"
done
cp hicolor/256x256/apps/vantrel.png ../../app/resources/vantrel.png
