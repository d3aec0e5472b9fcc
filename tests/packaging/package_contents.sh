#!/usr/bin/env bash
# The packages built by CPack hold what they should: the production package the programs, the
# example settings and the kiosk service, but no site file (settings, keys, receipt layout, site
# libraries) in the program folder; the demo package the stand-ins and lis-demo-site; the
# dependencies name Debian's runtime packages and nothing of Qt or the rest is bundled.
#   package_contents.sh PACKAGE_DIR PROJECT_VERSION
set -uo pipefail
packages="$1"
version="$2"
station=$(ls "$packages"/lis-station_*.deb 2>/dev/null | head -1)
demo=$(ls "$packages"/lis-station-demo_*.deb 2>/dev/null | head -1)
fail() { echo "FAIL: $*"; bad=1; }
bad=0
[ -f "$station" ] || { echo "FAIL: no lis-station package in $packages"; exit 1; }
[ -f "$demo" ] || { echo "FAIL: no lis-station-demo package in $packages"; exit 1; }

files=$(dpkg-deb -c "$station" | awk '{print $6}' | sed 's|^\./|/|')
for f in /opt/lis-station/lis-station /opt/lis-station/lis-keys /opt/lis-station/lis-print-preview \
         /opt/lis-station/examples/LIS.INI /opt/lis-station/examples/Login.INI \
         /opt/lis-station/examples/JY_BBTHHZD.fr3 /lib/systemd/system/lis-station-kiosk.service \
         /usr/lib/sysusers.d/lis-station.conf /etc/pam.d/lis-station-kiosk \
         /usr/share/doc/lis-station/README.md; do
    grep -qx "$f" <<<"$files" || fail "lis-station lacks $f"
done
# Nothing the site owns: an upgrade must never replace a site's settings, keys or libraries.
for site_file in LIS.INI Login.INI FirstLogin.INI Keys.INI JY_BBTHHZD.fr3 ICK_DLL.so QueryResult.so; do
    grep -qix "/opt/lis-station/$site_file" <<<"$files" && fail "lis-station installs the site's $site_file"
done
grep -qi "Keys.INI" <<<"$files" && fail "lis-station holds a Keys.INI"
grep -q "/opt/lis-station/demo" <<<"$files" && fail "lis-station holds demo files"
# Debian ships Qt, SQLite and nettle: none of them inside the package.
grep -Eq 'libQt6|libsqlite3|libnettle|/plugins/' <<<"$files" && fail "lis-station bundles a library Debian ships"

# Everything lands in the folders of a Debian system, nothing in the prefix of a build.
grep -Ev '^/(opt/lis-station|etc/pam\.d|lib/systemd/system|usr/lib/sysusers\.d|usr/share/doc/lis-station|usr/bin)(/|$)' \
    <<<"$files"$'\n'"$(dpkg-deb -c "$demo" | awk '{print $6}' | sed 's|^\./|/|')" |
    grep -Ev '^/$|^/(etc|lib|lib/systemd|usr|usr/lib|usr/share|usr/share/doc|opt)/$' |
    sed 's/^/FAIL: unexpected path /' | grep . && bad=1

depends=$(dpkg-deb -f "$station" Depends)
echo "lis-station Depends: $depends"
for d in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6printsupport6 libnettle8 libsystemd0 \
         libsqlite3-0 qt6-qpa-plugins qt6-wayland cage fonts-wqy-zenhei; do
    grep -Eq "(^|, )$d( |,|$)" <<<"$depends" || fail "lis-station does not depend on $d"
done
for deb in "$station" "$demo"; do
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
        fail "$(basename "$deb") has version $(dpkg-deb -f "$deb" Version), the project $version"
    # The first line of the description is the package's own summary, not CPack's default.
    dpkg-deb -f "$deb" Description | head -1 | grep -q "built using CMake" &&
        fail "$(basename "$deb") has no summary of its own"
done
dpkg-deb --ctrl-tarfile "$station" | tar -xO ./conffiles 2>/dev/null | grep -qx /etc/pam.d/lis-station-kiosk ||
    fail "the PAM file is not a conffile"

demo_files=$(dpkg-deb -c "$demo" | awk '{print $6}' | sed 's|^\./|/|')
for f in ICK_DLL.so QueryResult.so lis-demo-card lis-demo-db YYSFJK.EXE MTYYJK.EXE Speak.exe \
         Keys.INI LIS.INI Login.INI JY_BBTHHZD.fr3 lis-demo-site; do
    grep -qx "/opt/lis-station/demo/$f" <<<"$demo_files" || fail "lis-station-demo lacks $f"
done
grep -qx /usr/bin/lis-demo-site <<<"$demo_files" || fail "lis-station-demo lacks /usr/bin/lis-demo-site"
grep -Eq "(^|, )lis-station \(= " <<<"$(dpkg-deb -f "$demo" Depends)" ||
    fail "lis-station-demo does not depend on this lis-station"

echo "lis-station: $(stat -c %s "$station") bytes; lis-station-demo: $(stat -c %s "$demo") bytes"
[ "$bad" -eq 0 ] && echo "package contents ok"
exit "$bad"
