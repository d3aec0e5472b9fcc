#!/usr/bin/env bash
# Installs what is needed, builds, lays out the demo site in site-demo/ and starts the kiosk
# there on the embedded demo database with the simulated card reader. With a display it runs,
# beside a small window that puts demo cards on the reader, until its window is closed (touch
# the small area at the top left of the header, or close it from the window manager);
# without one it runs under Xvfb, performs one scripted pickup and leaves the printed PDFs in
# site-demo/printed/, the spoken count in site-demo/spoken.wav and site-demo/screenshot.png.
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
exec xvfb-run -a -s "-screen 0 1360x768x24" bash "$root/scripts/demo-headless.sh"
