#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test.
#
#   scripts/test.sh              the program's own build in build/ (gcc, optimised)
#   scripts/test.sh --sanitize   one clang build in build-asan/ under the address and
#                                undefined-behaviour sanitizers that also holds the fuzz targets,
#                                every test run under the sanitizers (what CI runs, .ci/run)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all
if [ "${1:-}" = --sanitize ]; then
  folder=build-asan
  # -O1 is the sanitizers' usual level: at -O0 the tests' own picture and archive fixtures took
  # five to ten times as long, and the sanitizers check the same accesses either way.
  bash scripts/build.sh "$folder" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVORLENT_FUZZ=ON -DVORLENT_BENCHMARKS=OFF -DVORLENT_TESTS=ON \
    "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1"
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
elif [ $# -eq 0 ]; then
  folder=build
  bash scripts/build.sh "$folder" -DVORLENT_TESTS=ON
else
  echo "usage: scripts/test.sh [--sanitize]" >&2
  exit 2
fi
ctest --test-dir "$folder" --output-on-failure --no-tests=error -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
