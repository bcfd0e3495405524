#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all
bash scripts/build.sh build -DVORLENT_TESTS=ON
ctest --test-dir build --output-on-failure --no-tests=error -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
