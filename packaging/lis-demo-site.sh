#!/usr/bin/env bash
# Lays out a demo site folder from the installed packages: a copy of the station (it takes the
# folder it runs from as its program folder), the site stand-ins of the demo package (card-reader
# library, report-printing library, insurance interface programs, speech program), the demo's
# settings files, receipt layout and keys, and a fresh demo hospital database.
# Usage: lis-demo-site FOLDER
set -euo pipefail
demo="$(dirname "$(readlink -f "$0")")"
programs="$(dirname "$demo")"
site="${1:?usage: lis-demo-site FOLDER}"
mkdir -p "$site/cards" "$site/printed" "$site/ybjk" "$site/tljk"
site="$(cd "$site" && pwd)"

cp "$programs/lis-station" "$programs/lis-keys" "$site/"
for f in ICK_DLL.so QueryResult.so ICK_DLL.ini lis-demo-card lis-demo-db YYSFJK.EXE MTYYJK.EXE \
         Speak.exe Speak.ini Keys.INI LIS.INI JY_BBTHHZD.fr3; do
    cp "$demo/$f" "$site/"
done
sed "s|@SITE@|$site|g" "$demo/Login.INI" > "$site/Login.INI"

# The first account in the pair form, made from the demo keys.
( cd "$site" && ./lis-keys --keys Keys.INI firstlogin \
    "$(sed -n 's/^Name=//p' Keys.INI | tr -d '\r')" \
    "$(sed -n 's/^Pass=//p' Keys.INI | tr -d '\r')" > FirstLogin.INI )

rm -f "$site/demo.db" "$site/demo.db-wal" "$site/demo.db-shm"
( cd "$site" && ./lis-demo-db --keys Keys.INI demo.db )
echo "demo site ready in $site; start it there with ./lis-station"
