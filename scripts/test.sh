#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test.
#
# VORLENT_TEST_SANITIZE=1 (what CI sets): the same build and the same tests, compiled by clang in
# build-asan/ under the address and undefined-behaviour sanitizers (Debug), so that one run both
# tests the program and checks its memory (leaks found at exit fail a test). The libraries are
# instrumented for coverage, which the fuzz targets built beside them need (fuzz/run.sh
# build-asan SECONDS runs those). Debug information is line tables only: the sanitizers' reports
# keep their files and lines, and the build is a quarter shorter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all
if [ "${VORLENT_TEST_SANITIZE:-0}" = 1 ]; then
  folder=build-asan
  bash scripts/build.sh "$folder" -DVORLENT_TESTS=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVORLENT_FUZZ=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
  export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
else
  folder=build
  bash scripts/build.sh "$folder" -DVORLENT_TESTS=ON
fi
ctest --test-dir "$folder" --output-on-failure --no-tests=error -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
