#!/usr/bin/env bash
# Start-up benchmark: time from process start to the main window on the demo site, and the
# resident memory once it is up. Runs the station several times under Xvfb and prints each
# run and the median.   bench/startup.sh [RUNS]   (after scripts/build.sh)
# With STATION_INSTALLED=ROOT the station installed under ROOT (/ on a kiosk, or a folder the
# packages were unpacked into with dpkg -x) runs instead, on a site from its lis-demo-site.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-7}"
command -v xdotool >/dev/null || { apt-get update -qq && apt-get install -y -qq xdotool >/dev/null; }
site="$(mktemp -d)"
if [ -n "${STATION_INSTALLED:-}" ]; then
    "$STATION_INSTALLED/opt/lis-station/demo/lis-demo-site" "$site" >/dev/null
else
    bash "$root/scripts/make-demo-site.sh" "$site" >/dev/null
fi
cat > "$site/measure.sh" <<'INNER'
set -u
cd "$1"
export XDG_RUNTIME_DIR="$(mktemp -d)"
start=$(date +%s%N)
./lis-station & pid=$!
until xdotool search --name '^检验取单' >/dev/null 2>&1; do
    sleep 0.005
    kill -0 $pid 2>/dev/null || { echo "station ended early" >&2; exit 1; }
done
shown=$(date +%s%N)
sleep 1
rss=$(awk '/VmRSS/ {print $2}' /proc/$pid/status)
kill $pid; wait $pid 2>/dev/null
echo "$(( (shown - start) / 1000000 )) $rss"
INNER
results=()
for i in $(seq "$runs"); do
    r=$(xvfb-run -a -s "-screen 0 1280x1024x24" bash "$site/measure.sh" "$site")
    echo "run $i: ${r% *} ms to the main window, ${r#* } KiB resident"
    results+=("$r")
done
printf '%s\n' "${results[@]}" | sort -n | awk '{ms[NR]=$1; kb[NR]=$2} END {
    m=int((NR+1)/2); printf "median: %d ms to the main window, %.1f MiB resident\n", ms[m], kb[m]/1024 }'
rm -rf "$site"
