#!/usr/bin/env bash
# scripts/render-pictures.sh -- renders assets/stage<N>.svg into the stage pictures <N>-{c,l,r}.bmp,
# and assets/icon.svg into the icon's PNGs icon-<size>.png and the Windows icon icon.ico
#
# Usage: scripts/render-pictures.sh [output-dir]     (default: assets/)
#        RENDER_STAGES="2 3" scripts/render-pictures.sh /tmp/out   renders only those stages
#
# Each stage source is one scene. Its differences are groups named d<k>-left, d<k>-centre and
# d<k>-right (k = 1..3); the hidden group "hit-boxes" holds one rect box-d<k>-<picture> per
# difference and picture: the pixels of that picture's hit box, in picture coordinates.
# The three pictures of a stage must be identical outside the hit boxes, antialiasing
# included, so each picture is composed rather than rendered whole: the base scene (every
# difference group hidden) everywhere, and the picture's own render only inside its own boxes.
# A variant that strays outside its picture's boxes would be cut off there: that is an error.
# The box rects must match the game's stage table (game/stage_table.cpp, client coordinates
# minus the picture's position); tests/unit/artwork checks the committed pictures against it
# and that this script reproduces them byte for byte.
# The icon is rendered whole at each size the desktop themes use (16 to 256 px, transparent
# around the board); icon.ico holds the same renders, the 256 px one as PNG as Windows expects.
# Needs rsvg-convert (librsvg2-bin), convert (imagemagick) and icotool (icoutils). The output
# is deterministic.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
assets="$here/assets"
out=${1:-$assets}
mkdir -p "$out"
out=$(cd "$out" && pwd)

for tool in rsvg-convert convert icotool; do
    command -v "$tool" >/dev/null || { echo "render-pictures: $tool not found" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

size=190
pictures=(left centre right)
declare -A letter=([left]=l [centre]=c [right]=r)

echo '[id^="d1-"], [id^="d2-"], [id^="d3-"] { display: none !important; }' >"$work/base.css"
for p in "${pictures[@]}"; do
    : >"$work/$p.css"
    for other in "${pictures[@]}"; do
        [ "$other" = "$p" ] && continue
        echo "#d1-$other, #d2-$other, #d3-$other { display: none !important; }" >>"$work/$p.css"
    done
done

# Every stage whose scene is in assets/ (stage1.svg, stage2.svg, ...), unless RENDER_STAGES names some.
stages=${RENDER_STAGES:-$(cd "$assets" && ls stage*.svg | sed 's/^stage\([0-9]*\)\.svg$/\1/' | sort -n | tr '\n' ' ')}
for stage in $stages; do
    svg="$assets/stage$stage.svg"
    [ -f "$svg" ] || { echo "render-pictures: missing $svg" >&2; exit 1; }
    rsvg-convert -s "$work/base.css" -w $size -h $size -b white "$svg" -o "$work/base.png"
    for p in "${pictures[@]}"; do
        rsvg-convert -s "$work/$p.css" -w $size -h $size -b white "$svg" -o "$work/full.png"
        # The mask: white inside this picture's three hit boxes, black elsewhere.
        draw=()
        for k in 1 2 3; do
            rect=$(grep -o "<rect id=\"box-d$k-$p\"[^>]*>" "$svg" || true)
            [ -n "$rect" ] || { echo "render-pictures: stage $stage has no box-d$k-$p" >&2; exit 1; }
            x=$(sed -E 's/.* x="([0-9]+)".*/\1/' <<<"$rect")
            y=$(sed -E 's/.* y="([0-9]+)".*/\1/' <<<"$rect")
            w=$(sed -E 's/.* width="([0-9]+)".*/\1/' <<<"$rect")
            h=$(sed -E 's/.* height="([0-9]+)".*/\1/' <<<"$rect")
            draw+=(-draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))")
        done
        convert -size ${size}x$size xc:black -fill white "${draw[@]}" "$work/mask.png"
        stray=$(convert "$work/full.png" "$work/base.png" -compose difference -composite -alpha off \
                    -colorspace gray \( "$work/mask.png" -negate \) -compose multiply -composite \
                    -format '%[fx:maxima > 0 ? 1 : 0]' info:)
        if [ "$stray" != 0 ]; then
            echo "render-pictures: stage $stage, $p picture: a variant reaches outside its hit boxes" >&2
            exit 1
        fi
        convert "$work/base.png" "$work/full.png" "$work/mask.png" -composite -alpha off \
            -type TrueColor BMP3:"$out/$stage-${letter[$p]}.bmp"
    done
done

icon_sizes=(16 32 48 64 128 256)
ico_parts=()
for s in "${icon_sizes[@]}"; do
    rsvg-convert -w "$s" -h "$s" "$assets/icon.svg" -o "$out/icon-$s.png"
    if [ "$s" -lt 256 ]; then ico_parts+=("$out/icon-$s.png"); else ico_parts+=(-r "$out/icon-$s.png"); fi
done
icotool -c -o "$out/icon.ico" "${ico_parts[@]}"
echo "render-pictures: stages ${stages% } and the icon written to $out"
