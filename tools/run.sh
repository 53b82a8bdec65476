#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVOKA_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target mivoka_market
exec ./build/mivoka_market "$@"
