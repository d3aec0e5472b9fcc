#!/usr/bin/env bash
# The kiosk service's files as systemd reads them, without a running systemd: the unit passes
# `systemd-analyze verify` without a single complaint (unknown keys are only warnings there, so
# any output fails), and the sysusers file creates the kiosk user with its device groups in a
# temporary root, as the package's postinst does on a kiosk.
#   service_units.sh PACKAGING_DIR
set -uo pipefail
packaging="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bad=0

verify() {
    systemd-analyze verify --man=no "$1" 2>&1
    echo "exit $?"
}
cp "$packaging/lis-station-kiosk.service" "$work/"
out=$(verify "$work/lis-station-kiosk.service")
if [ "$out" != "exit 0" ]; then
    echo "FAIL: systemd-analyze verify lis-station-kiosk.service:"
    echo "$out"
    bad=1
fi
# The check itself can fail: a misspelt key is reported.
mkdir "$work/misspelt"
sed 's/^RestartSec=/RestartSecs=/' "$packaging/lis-station-kiosk.service" \
    > "$work/misspelt/lis-station-kiosk.service"
out=$(verify "$work/misspelt/lis-station-kiosk.service")
if ! grep -q "RestartSecs" <<<"$out"; then
    echo "FAIL: systemd-analyze verify let a misspelt key pass: $out"
    bad=1
fi

root="$work/root"
mkdir -p "$root/etc" "$root/usr/lib/sysusers.d"
cp "$packaging/lis-station.sysusers" "$root/usr/lib/sysusers.d/lis-station.conf"
if ! systemd-sysusers --root="$root" lis-station.conf; then
    echo "FAIL: systemd-sysusers lis-station.conf"
    bad=1
fi
grep -q '^lis-kiosk:x:[0-9]*:[0-9]*:.*:/var/lib/lis-station:/usr/sbin/nologin$' "$root/etc/passwd" ||
    { echo "FAIL: no kiosk user"; bad=1; }
for group in video input render audio; do
    grep -Eq "^$group:x:[0-9]+:(.*,)?lis-kiosk(,|$)" "$root/etc/group" ||
        { echo "FAIL: lis-kiosk is not in group $group"; bad=1; }
done
[ "$bad" -eq 0 ] && echo "service units ok"
exit "$bad"
