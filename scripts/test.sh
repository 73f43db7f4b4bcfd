#!/usr/bin/env bash
# Installs what is missing, builds Larkspool with its tests and runs them: the headless suites
# offscreen, then the suites that need a display under a private Xvfb with openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${LARKSPOOL_BUILD_DIR:-$root/build}"

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

jobs=$(nproc)
status=0
(cd "$build" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    ctest --output-on-failure -LE display -j "$jobs") || status=$?

if [ -n "$(cd "$build" && ctest -N -L display | grep -E '^ *Test +#')" ]; then
    "$root/scripts/with-xvfb.sh" bash -c "cd '$build' && ctest --output-on-failure -L display -j 2" || status=$?
fi
exit $status
