#!/usr/bin/env bash
# Draws the pictures in docs/img/ again, from a build with its tests (GoogleTest installed):
#   scripts/screenshots.sh [BUILD_DIR]
# The main window reads kt70sim on a pseudo-terminal, offscreen, in Chinese and in English and with the
# advanced panels; the tool windows are drawn on the simulator's register model and a virtual clock, so
# that a twenty-minute trend or a two-hour chamber run is drawn in seconds, and 关于 / About with the
# places of a user on Linux. PDFs go through pdftoppm, every PNG through optipng. Look at each picture
# before committing it; times, paths and reply times differ from one run to the next.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${KT70_BUILD_DIR:-$here/build}}" && pwd)
img=$here/docs/img
"$here/scripts/deps.sh" docs
cmake --build "$build" --parallel 3 --target kt70_live_snapshot trend_snapshot chamber_snapshot \
  batch_snapshot kt70_calib_snapshot history_snapshot about_snapshot kt70sim
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Whatever the windows keep (settings, databases, records) stays in the throwaway folder.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"
mkdir -p "$img"

shot() { # shot NAME COMMAND...: one picture, said as it is made
  echo "screenshots.sh: $1" >&2
  "${@:2}"
}
shot main-window-zh.png "$build/tests/app/kt70_live_snapshot" "$img/main-window-zh.png"
shot main-window-en.png "$build/tests/app/kt70_live_snapshot" "$img/main-window-en.png" en
shot main-window-advanced-zh.png "$build/tests/app/kt70_live_snapshot" "$img/main-window-advanced-zh.png" advanced
shot trend-window.png "$build/tests/trend/trend_snapshot" "$img/trend-window.png"
shot trend-window-en.png "$build/tests/trend/trend_snapshot" "$img/trend-window-en.png" en
shot chamber-window.png "$build/tests/chamber/chamber_snapshot" "$img/chamber-window.png"
shot batch-window.png "$build/tests/batch/batch_snapshot" "$img/batch-window.png" "$work/batch-report.pdf"
shot batch-report.png pdftoppm -png -r 70 -singlefile "$work/batch-report.pdf" "$img/batch-report"
shot calibration-1..3 "$build/tests/calibrate/kt70_calib_snapshot" "$work"
cp "$work"/calibration-[123]-*.png "$img/"
shot calibration-4-certificate.png pdftoppm -png -r 70 -singlefile "$work/calibration-certificate.pdf" \
  "$img/calibration-4-certificate"
shot history.png "$build/tests/history/history_snapshot" "$img"
shot about-zh.png "$build/tests/about/about_snapshot" "$img/about-zh.png"
shot about-en.png "$build/tests/about/about_snapshot" "$img/about-en.png" en

optipng -quiet -o2 -strip all "$img"/*.png
du -ch "$img"/*.png | tail -n 1 >&2
