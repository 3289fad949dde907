#!/usr/bin/env bash
# The README's screenshots, taken anew: the whole road as a clerk walks it on the demo's phone (240 dpi,
# 480×800, landscape for the deposit screens) against the stand-in gateway, waits included, then the
# crop set by Ajustar bordes on a cheque lying off the guide and the warning against a blurred side, written
# into docs/screenshots/ (the pictures there before are removed). It runs the screen tour of the test build.
# Usage: scripts/screenshots.sh     (TRUNEL_BUILD_DIR picks the build folder, build/ by default)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"

build="${TRUNEL_BUILD_DIR:-$root/build}"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
cmake -S "$root" -B "$build" -G Ninja -C "$root/scripts/settings/test.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target test_screens_tour

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
out="$root/docs/screenshots"
mkdir -p "$out"
rm -f "$out"/*.png
TRUNEL_SCREENSHOTS="$out" "$build/tests/screens/tour/test_screens_tour" --gtest_filter='ScreenshotTour.*'
ls "$out"
