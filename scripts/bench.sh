#!/usr/bin/env bash
# Builds the benchmarks as a release build in build-bench/ and runs them: every benchmark
# executable, or only the one named (e.g. StoreBenchmark). Further arguments go to the
# benchmark, e.g. --benchmark_filter=Load. Benchmarks that need a display run under a private
# Xvfb (scripts/with-xvfb.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARKSPOOL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "${LARKSPOOL_BUILD_JOBS:-$(nproc)}"

if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    names=("$1")
    shift
else
    names=()
    for source in bench/*.cpp; do
        names+=("$(basename "$source" .cpp)")
    done
fi
for name in "${names[@]}"; do
    # A benchmark that needs an X display says so in its first line; it gets a private one.
    if head -n 1 "bench/$name.cpp" | grep -q 'larkspool-bench: display'; then
        scripts/with-xvfb.sh "$build/bench/$name" "$@"
    else
        "$build/bench/$name" "$@"
    fi
done
