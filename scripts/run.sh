#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --desktop
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELD_BUILD_TESTS=OFF -DVELD_BUILD_BENCH=OFF
cmake --build build-release -j"$(nproc)"
exec build-release/bin/veld_o "$@"
