#!/usr/bin/env bash
# Idle kiosk benchmark: the kiosk on the demo site under Xvfb with no card on the reader, polling
# every 2 s (LIS.INI SFZDDK=Y), for 60 s. Prints the CPU share of the station over that minute
# and its resident memory at the end.   bench/kiosk_idle.sh [SECONDS]   (after scripts/build.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
site="$(mktemp -d)"
bash "$root/scripts/make-demo-site.sh" "$site" >/dev/null
cat > "$site/measure.sh" <<'INNER'
set -u
cd "$1"
seconds=$2
export XDG_RUNTIME_DIR="$(mktemp -d)"
./lis-station & pid=$!
sleep 8
kill -0 $pid 2>/dev/null || { echo "station ended early" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' /proc/$pid/stat; }
c0=$(cpu); t0=$(date +%s%N)
sleep "$seconds"
c1=$(cpu); t1=$(date +%s%N)
rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
hwm=$(awk '/VmHWM/ {print $2}' /proc/$pid/status)
kill $pid; wait $pid 2>/dev/null
awk -v c=$((c1 - c0)) -v hz=$ticks -v ns=$((t1 - t0)) -v rss=$rss -v hwm=$hwm 'BEGIN {
    printf "idle kiosk over %.0f s: CPU %.2f %% of one core, resident %.1f MB (peak %.1f MB)\n",
           ns / 1e9, 100 * (c / hz) / (ns / 1e9), rss / 1024, hwm / 1024 }'
INNER
xvfb-run -a -s "-screen 0 1360x768x24" bash "$site/measure.sh" "$site" "$seconds"
rm -rf "$site"
