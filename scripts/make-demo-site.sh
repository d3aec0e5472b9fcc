#!/usr/bin/env bash
# Lays out a demo site folder from the build: the station, the site stand-ins (card-reader
# library, report-printing library, insurance interface programs), the settings files, the
# receipt layout file, Keys.INI and a fresh demo hospital database.
# Usage: make-demo-site.sh [FOLDER]   (default site-demo)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${STATION_BUILD_DIR:-$root/build}"
site="${1:-$root/site-demo}"
mkdir -p "$site/cards" "$site/printed" "$site/ybjk" "$site/tljk"

cp "$build/src/lis-station" "$build/src/ICK_DLL.so" "$build/src/QueryResult.so" \
   "$build/src/lis-demo-card" "$site/"
cp "$root/site/ICK_DLL/ICK_DLL.ini" "$site/"
cp "$build/site/insurance/YYSFJK.EXE" "$build/site/insurance/MTYYJK.EXE" "$site/"
cp "$build/site/speak/Speak.exe" "$root/site/speak/Speak.ini" "$site/"
cp "$build/tools/lis-keys/lis-keys" "$build/demo/lis-demo-db" "$site/"
cp "$root/demo/ini/Keys.INI" "$root/demo/ini/LIS.INI" "$root/demo/ini/JY_BBTHHZD.fr3" "$site/"
sed "s|@SITE@|$site|g" "$root/demo/ini/Login.INI" > "$site/Login.INI"

# The first account in the pair form, made from the site's keys.
( cd "$site" && ./lis-keys --keys Keys.INI firstlogin \
    "$(sed -n 's/^Name=//p' Keys.INI | tr -d '\r')" \
    "$(sed -n 's/^Pass=//p' Keys.INI | tr -d '\r')" > FirstLogin.INI )

rm -f "$site/demo.db" "$site/demo.db-wal" "$site/demo.db-shm"
( cd "$site" && ./lis-demo-db --keys Keys.INI demo.db )
echo "demo site ready in $site"
