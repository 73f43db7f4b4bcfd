#!/usr/bin/env bash
# Draws the text-recognition images again with the fonts the install script provides: the
# two-line test image (tests/data/recognize-two-lines.png), the small Chinese labels
# (tests/data/small-chinese-labels.png) and the settings-window screenshots
# the recognition benchmark scores, with their truth (bench/data/ui-text/, from its lines.txt).
# Needs a build in build/ (scripts/test.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --build build --target render_text_image
QT_QPA_PLATFORM=offscreen build/tests/render_text_image tests/data/recognize-two-lines.png
QT_QPA_PLATFORM=offscreen build/tests/render_text_image --labels tests/data/small-chinese-labels.png
QT_QPA_PLATFORM=offscreen build/tests/render_text_image --ui bench/data/ui-text/lines.txt \
    bench/data/ui-text
