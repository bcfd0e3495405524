#!/usr/bin/env bash
# Installs what is needed, builds, and starts the sample game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exec build/demo/vorlent "$@"
