#!/usr/bin/env bash
# Installs the two packages into a temporary root (dpkg -x, nothing on the machine changes), lays
# out a demo site with the installed lis-demo-site and runs the installed station there under
# Xvfb through one scripted pickup (scripts/demo-headless.sh) to printed reports.
#   installed_demo.sh PACKAGE_DIR SOURCE_DIR
set -uo pipefail
packages="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
site="$work/site"
mkdir -p "$root"
for deb in "$packages"/lis-station_*.deb "$packages"/lis-station-demo_*.deb; do
    dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x $deb"; exit 1; }
done
installed="$root/opt/lis-station/lis-station"
[ -x "$installed" ] || { echo "FAIL: no installed station"; exit 1; }
# The installed programs find their libraries in the system, not in the build tree.
if readelf -d "$installed" | grep -Eq 'RPATH|RUNPATH'; then
    echo "FAIL: the installed station carries a library path:"
    readelf -d "$installed" | grep -E 'RPATH|RUNPATH'
    exit 1
fi
if ldd "$installed" | grep -q 'not found'; then
    echo "FAIL: libraries missing:"; ldd "$installed" | grep 'not found'; exit 1
fi

"$root/opt/lis-station/demo/lis-demo-site" "$site" || { echo "FAIL: lis-demo-site"; exit 1; }
cmp -s "$installed" "$site/lis-station" || { echo "FAIL: the demo site runs another station"; exit 1; }

cd "$site"
# The station's single-instance marker goes to a temporary folder of this test's own, so that no
# other station on this machine counts as already running.
export TMPDIR="$work"
output=$(xvfb-run -a -s "-screen 0 1280x1024x24" bash "$source_dir/scripts/demo-headless.sh" 2>&1)
echo "$output"
pdfs=(printed/*.pdf)
[ -e "${pdfs[0]}" ] || { echo "FAIL: the installed station printed nothing"; exit 1; }
# 张伟's two printable reports of today, each printed once more than before the pickup.
printed=$(sqlite3 demo.db "select count(*) from JY_YW0000 where BRID00='20000001' and \
    TXM000 in ('100000000101','100000000102') and JGZT00='8' and ifnull(DYCS00,0)=1")
[ "$printed" -ge 2 ] || { echo "FAIL: the reports' print counts did not rise ($printed)"; exit 1; }
found=0
for pdf in "${pdfs[@]}"; do
    pdftotext "$pdf" - 2>/dev/null | grep -q '张伟' && found=1
done
[ "$found" -eq 1 ] || { echo "FAIL: no printed report names 张伟"; exit 1; }
echo "installed station printed ${#pdfs[@]} PDF files"
