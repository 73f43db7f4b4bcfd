#!/usr/bin/env bash
# Draws the text-recognition test image again (tests/data/recognize-two-lines.png) with the font
# the install script provides. Needs a build in build/ (scripts/test.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --build build --target render_text_image
QT_QPA_PLATFORM=offscreen build/tests/render_text_image tests/data/recognize-two-lines.png
