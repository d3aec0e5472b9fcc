#!/usr/bin/env bash
# The demo run without a display (inside xvfb-run, in the demo site folder): starts the
# station, waits until it is up, takes a screenshot, and ends it.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$(mktemp -d)"
fi
./lis-station &
station=$!
sleep "${DEMO_SECONDS:-8}"
if kill -0 "$station" 2>/dev/null; then
    "$root/build/tools/lis-screenshot/lis-screenshot" screenshot.png && echo "screenshot: $PWD/screenshot.png"
    kill "$station"
    wait "$station" 2>/dev/null
    echo "the station ran on the demo database; session rows:"
    sqlite3 demo.db "select LJRQ00, LJSJ00, BZ0000 from XT_XTLJ00 order by rowid desc limit 2"
else
    wait "$station"
    echo "the station ended early (exit code $?)" >&2
    exit 1
fi
