#!/usr/bin/env bash
# Sets up a fresh machine, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -G Ninja -S . -B build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/normal --target vantelo
exec build/normal/vantelo
