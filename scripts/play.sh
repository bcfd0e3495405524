#!/usr/bin/env bash
# Installs what is missing, builds the sample game (only the program, the data tools and the
# game's data: the tests and benchmarks are left to test.sh), and starts it. Arguments go to the
# game. CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh game
# A first configuration leaves out the tests and benchmarks, whose packages play.sh does not
# install; a build folder that test.sh configured keeps them (they are not built here).
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLENT_TESTS=OFF
fi
cmake --build build -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target demo
exec build/demo/vorlent "$@"
