#!/usr/bin/env bash
# Installs what is needed, builds, lays out the demo site in site-demo/ and starts the station
# there on the embedded demo database. With a display it runs, beside a small window that puts
# demo cards on the simulated card reader, until its window is closed;
# without one it runs under Xvfb for a while, leaves a screenshot in site-demo/screenshot.png
# and the printed PDFs in site-demo/printed/, and stops.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/make-demo-site.sh "$root/site-demo"
cd "$root/site-demo"
if [ -n "${DISPLAY:-}" ]; then
    # The small window that puts demo cards on the simulated readers, beside the station.
    ./lis-demo-card window &
    cards=$!
    ./lis-station || true
    kill "$cards" 2>/dev/null || true
    exit 0
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/scripts/demo-headless.sh"
