#!/usr/bin/env bash
# The demo run without a display (inside xvfb-run, in the demo site folder): starts the kiosk on
# the demo database, puts Zhang Wei's hospital card on the simulated reader and lets the kiosk's
# polling timer run one pickup. Leaves the printed reports and receipt (PDF files in printed/),
# the spoken count (spoken.wav), a screenshot taken while the kiosk prints (screenshot.png), and
# prints what happened.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$(mktemp -d)"
fi
card_number=110000100000001
card_inner=810000100000001
rm -f InPutFile.txt OutPutFile.txt spoken.wav screenshot.png printed/*.pdf
./lis-demo-card remove 1 >/dev/null

# Waits up to $1 seconds for the test in the remaining arguments; false when it never held.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        kill -0 "$station" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
station_ended() {
    echo "the station ended early" >&2
    wait "$station"
    echo "exit code $?" >&2
    exit 1
}

./lis-station &
station=$!
# The kiosk shows its first message for BLXXSJ seconds; then it polls the reader every 2 s.
sleep "${DEMO_START_SECONDS:-6}"
kill -0 "$station" 2>/dev/null || station_ended
echo "kiosk up; putting the demo card of 张伟 on reader 1"
./lis-demo-card put 1 SLE4442 "$card_number" "$card_inner"

# The spoken count starts the printing: the request file appears, the notice is on screen.
if ! wait_for 30 test -f InPutFile.txt; then
    kill "$station" 2>/dev/null
    echo "the kiosk did not start printing" >&2
    exit 1
fi
# Take the card away, as a patient does, so the next tick does not print again.
./lis-demo-card remove 1 >/dev/null
sleep 1
"$root/build/tools/lis-screenshot/lis-screenshot" screenshot.png && echo "screenshot: $PWD/screenshot.png"
request=$(iconv -f GBK -t UTF-8 InPutFile.txt | tr -d '\r')
echo "request to the speech program: $request"
# The spoken sentence holds the number of reports being printed ("两" for 2): the kiosk pauses
# 5 s for each.
reports=$(sed -n 's/^您 有 \([0-9两]*\)张.*/\1/p' <<<"$request")
[ "$reports" = "两" ] && reports=2
[[ "$reports" =~ ^[0-9]+$ ]] || reports=5

# 5 s per report, then the closing message for BLXXSJ seconds.
wait_for 60 test -s spoken.wav
sleep "${DEMO_PRINT_SECONDS:-$((reports * 5 + 4))}"
kill "$station" 2>/dev/null
wait "$station" 2>/dev/null

echo "printed (PDF files in $PWD/printed):"
ls -1 printed/*.pdf 2>/dev/null | sed 's/^/  /' || echo "  (none)"
if [ -s spoken.wav ]; then
    echo "spoken count: $PWD/spoken.wav ($(stat -c %s spoken.wav) bytes)"
else
    echo "spoken count: no WAV file (Speak.exe missing or espeak-ng not installed)"
fi
echo "print counts of 张伟's requests after the pickup (specimen, status, prints):"
sqlite3 -separator '  ' demo.db "select TXM000, JGZT00, ifnull(DYCS00, 0) from JY_YW0000 \
    where BRID00='20000001' and MZZYBZ='0' order by TXM000, ZLXMID" | sed 's/^/  /'
