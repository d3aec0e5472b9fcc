#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. CTest's closing line is the verdict.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DSTATION_BENCH=ON
cd build
ctest --output-on-failure --timeout 900
