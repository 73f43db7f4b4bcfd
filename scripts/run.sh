#!/usr/bin/env bash
# Installs what is missing, builds Larkspool in release mode and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${LARKSPOOL_BUILD_DIR:-build-release}"
scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLARKSPOOL_BUILD_TESTS=OFF -DLARKSPOOL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target larkspool
exec "$build/larkspool" "$@"
