#!/usr/bin/env bash
# Configures and builds the station into build/ (tests with warnings as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATION_WERROR=ON >/dev/null
cmake --build build --parallel "$(nproc)"
