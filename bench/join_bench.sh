#!/usr/bin/env bash
# Builds the core in build-bench (release flags) and runs the join benchmark.
#   bench/join_bench.sh [cells-per-table]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVELIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVELIN_GUI=OFF -DKORVELIN_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target korvelin_actions
# One static library per layer, highest first, so that each finds the next.
layers=()
for layer in actions join tables html platform base; do layers+=("$build/libkorvelin_$layer.a"); done
c++ -std=c++20 -O2 -DNDEBUG -I. bench/join_bench.cpp "${layers[@]}" \
    $(pkg-config --libs gumbo libutf8proc libcurl) -pthread -o "$build/join_bench"
"$build/join_bench" "$@"
