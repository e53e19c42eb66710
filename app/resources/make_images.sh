#!/bin/sh
# Remakes the splash picture and the application icon from nothing but ImageMagick 6 (`convert`)
# and the Noto CJK fonts (Debian: imagemagick, fonts-noto-cjk).
#
#   app/resources/make_images.sh            writes splash.jpg and icons/hicolor/<n>x<n>/apps/kt70tool.png
#
# The generated files are committed, so a build never needs these tools. Noise is seeded and
# metadata stripped, so the same ImageMagick makes the same files.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sans=Noto-Sans-CJK-SC
sansBold=Noto-Sans-CJK-SC-Bold
latin=DejaVu-Sans
latinBold=DejaVu-Sans-Bold

# ---------------------------------------------------------------------------------------------
# Splash picture: 800 x 641 pixels, JPEG. The splash window draws it at its top left corner and
# puts its copyright frame right below row 641.
# ---------------------------------------------------------------------------------------------
W=800
H=641

# Studio backdrop: a cool light gradient with a faint grain, so that it does not band in JPEG.
convert -size ${W}x${H} gradient:'#fbfcfe-#cfdbe6' \
    -seed 70 -attenuate 0.35 +noise Gaussian \
    "$work/backdrop.png"

# A thin accent band across the top, in the maker's blue.
convert "$work/backdrop.png" \
    -fill '#0d4f8b' -draw "rectangle 0,0 $W,9" \
    -fill '#2f86c8' -draw "rectangle 0,10 $W,12" \
    "$work/backdrop.png"

# The module seen from the front: a DIN-rail housing with screw terminals at top and bottom.
# Body 230 x 360, placed on the right half of the picture.
MX=470
MY=128
convert -size 300x460 xc:none \
    -fill 'rgba(10,30,50,0.55)' -draw "roundrectangle 30,40 270,430 18,18" \
    -blur 0x14 \
    "$work/shadow.png"

convert -size 230x360 xc:none \
    -fill '#e9edf1' -stroke '#9aa7b4' -strokewidth 2 \
    -draw "roundrectangle 1,1 228,358 14,14" \
    "$work/body.png"
# Brushed, slightly darker flanks so the housing reads as a solid part.
convert -size 230x360 gradient:'#ffffff-#c9d2db' -rotate 90 -resize 360x230! -rotate -90 \
    -seed 7 -attenuate 0.25 +noise Gaussian -motion-blur 0x6+90 -alpha set \
    "$work/bodyshade.png"
convert "$work/bodyshade.png" "$work/body.png" -compose DstIn -composite "$work/bodyshade.png"
convert "$work/body.png" "$work/bodyshade.png" -compose Over -composite \
    -fill none -stroke '#8794a1' -strokewidth 2 -draw "roundrectangle 1,1 228,358 14,14" \
    "$work/body.png"

# Terminal blocks (green, four screws each) at top and bottom of the housing.
terminal() {
    convert -size 190x46 xc:'#2e8b57' \
        -fill '#237047' -draw "rectangle 0,34 190,46" \
        -fill '#3fa56b' -draw "rectangle 0,0 190,6" \
        -stroke '#1c5a39' -strokewidth 1 -fill none -draw "rectangle 0,0 189,45" \
        -stroke '#6c7680' -strokewidth 1 -fill '#c7ccd1' \
        -draw "circle 26,21 26,33" -draw "circle 72,21 72,33" \
        -draw "circle 118,21 118,33" -draw "circle 164,21 164,33" \
        -stroke '#59626b' -strokewidth 3 \
        -draw "line 17,21 35,21" -draw "line 63,21 81,21" \
        -draw "line 109,21 127,21" -draw "line 155,21 173,21" \
        "$1"
}
terminal "$work/termTop.png"
terminal "$work/termBottom.png"

# Front label: dark panel with the model name, the two channels and their status lamps.
convert -size 170x200 xc:'#17324d' \
    -fill '#1f4466' -draw "rectangle 0,0 170,40" \
    -font "$latinBold" -pointsize 34 -fill white -gravity north -annotate +0+46 'KT70' \
    -font "$sans" -pointsize 15 -fill '#cfe3f5' -gravity north -annotate +0+92 '温度变送模块' \
    -font "$latin" -pointsize 11 -fill '#9fbbd6' -gravity north -annotate +0+120 'NTC  2CH  RS-485' \
    -gravity northwest \
    -fill '#2ee06a' -stroke '#0e5a2a' -draw "circle 36,164 36,171" \
    -fill '#ffb02e' -stroke '#6a4300' -draw "circle 85,164 85,171" \
    -fill '#2ee06a' -stroke '#0e5a2a' -draw "circle 134,164 134,171" \
    -stroke none -font "$latin" -pointsize 10 -fill '#9fbbd6' \
    -annotate +22+178 'CH1' -annotate +72+178 'RUN' -annotate +120+178 'CH2' \
    -font "$latinBold" -pointsize 11 -fill '#e6eef6' -annotate +12+13 'VELTRONA' \
    "$work/label.png"

convert "$work/body.png" \
    "$work/termTop.png" -geometry +20+14 -composite \
    "$work/termBottom.png" -geometry +20+300 -composite \
    "$work/label.png" -geometry +30+80 -composite \
    "$work/module.png"

# Title block on the left.
convert "$work/backdrop.png" \
    "$work/shadow.png" -geometry +$((MX - 35))+$((MY - 20)) -compose Multiply -composite \
    -compose Over "$work/module.png" -geometry +$MX+$MY -composite \
    -font "$latinBold" -pointsize 92 -fill '#0d4f8b' -annotate +56+200 'KT70' \
    -font "$sansBold" -pointsize 40 -fill '#1b2b3a' -annotate +60+262 '温度变送模块' \
    -font "$sans" -pointsize 20 -fill '#3b5166' -annotate +62+306 '双通道 NTC 热敏电阻温度变送器' \
    -fill '#2f86c8' -draw "rectangle 62,330 152,334" \
    -font "$sans" -pointsize 17 -fill '#3b5166' \
    -annotate +62+372 'Modbus RTU · RS-485 / RS-232' \
    -annotate +62+402 '两路测温 · 偏移与 B 值可调' \
    -annotate +62+432 '调试软件 V1.0' \
    -font "$latinBold" -pointsize 22 -fill '#0d4f8b' -annotate +62+590 'VELTRONA' \
    -font "$latin" -pointsize 13 -fill '#5b6f82' -annotate +62+612 'Industrial measurement modules' \
    -strip -sampling-factor 1x1 -quality 87 \
    "$here/splash.jpg"

# ---------------------------------------------------------------------------------------------
# Application icon: a blue tile with a thermometer and the two channel marks, drawn at 256 pixels
# and scaled down for the smaller sizes of the freedesktop hicolor theme.
# ---------------------------------------------------------------------------------------------
convert -size 256x256 xc:none \
    -fill '#0d4f8b' -draw "roundrectangle 8,8 247,247 44,44" \
    -fill '#2f86c8' -draw "roundrectangle 8,8 247,150 44,44" \
    -fill '#0d4f8b' -draw "rectangle 8,110 247,150" \
    -fill white -draw "roundrectangle 104,36 152,170 24,24" \
    -fill white -draw "circle 128,188 128,228" \
    -fill '#e8453c' -draw "roundrectangle 118,80 138,180 10,10" \
    -fill '#e8453c' -draw "circle 128,188 128,216" \
    -fill white -draw "rectangle 166,60 206,70" -draw "rectangle 166,94 194,104" \
    -draw "rectangle 166,128 206,138" \
    -draw "rectangle 50,60 90,70" -draw "rectangle 62,94 90,104" -draw "rectangle 50,128 90,138" \
    "$work/icon256.png"

for n in 16 32 48 64 128 256; do
    dir="$here/icons/hicolor/${n}x${n}/apps"
    mkdir -p "$dir"
    convert "$work/icon256.png" -filter Lanczos -resize ${n}x${n} \
        -strip -define png:exclude-chunks=date,time "PNG32:$dir/kt70tool.png"
done
