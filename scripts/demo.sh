#!/usr/bin/env bash
# Installs what is needed, builds, lays out the demo site in site-demo/ and starts the station
# there on the embedded demo database. Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/make-demo-site.sh site-demo
cd site-demo
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./lis-station
fi
exec ./lis-station
