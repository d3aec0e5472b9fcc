#!/usr/bin/env bash
# Configures and builds the station into build/ (tests with warnings as errors). Further
# arguments go to CMake's configure step, e.g. -DSTATION_BENCH=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTATION_WERROR=ON "$@" >/dev/null
cmake --build build --parallel "$(nproc)"
