#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as the first argument, with any further
# arguments passed to CMake's configure step).
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build}"
shift || true
cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$folder" -j"$(nproc)"
