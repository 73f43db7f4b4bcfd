#!/usr/bin/env bash
# Builds Larkspool and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and runs the suites that need no display, offscreen: every one, or those of the
# labels named (e.g. recognition model). A fault either sanitizer finds ends the test it is found
# in, which fails, with the report in its output.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${LARKSPOOL_SANITIZE_BUILD_DIR:-build-sanitize}"
jobs="${LARKSPOOL_BUILD_JOBS:-$(nproc)}"

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLARKSPOOL_SANITIZE=ON \
    -DLARKSPOOL_BUILD_BENCHMARKS=OFF >/dev/null
# A suite's tests carry its name as their label and run in its executable, test_NAME.
labels=()
targets=()
if [ $# -gt 0 ]; then
    labels=(-L "^($(IFS='|'; echo "$*"))\$")
    for suite in "$@"; do
        targets+=("test_$suite")
    done
    targets=(--target "${targets[@]}")
fi
cmake --build "$build" --parallel "$jobs" "${targets[@]}"

# Leaks are not looked for: Qt's GUI library leaves allocations of its own to the process's end.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$build"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    ctest --output-on-failure -LE display "${labels[@]}" -j "$jobs"
