#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as the first argument, with any further
# arguments passed to CMake's configure step). CMAKE_BUILD_PARALLEL_LEVEL sets the number of
# compile jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build}"
shift || true
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$folder" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
