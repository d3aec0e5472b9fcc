#!/usr/bin/env bash
# Compiles (syntax only) every source the Windows build uses with the MinGW-w64 compiler, so
# that Windows-only code (the platform layer, the card-reader binding, the stand-ins) keeps
# building although this machine cannot link a Windows program. Qt's own headers of this
# machine stand in for the Windows Qt's.   check-windows-sources.sh [SOURCE_DIR]
set -uo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cxx="$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++ || true)"
if [ -z "$cxx" ]; then
    echo "no MinGW-w64 compiler (package g++-mingw-w64-x86-64-posix)" >&2
    exit 1
fi
q=/usr/include/x86_64-linux-gnu/qt6
extra="$(mktemp -d)"
trap 'rm -rf "$extra"' EXIT
mkdir -p "$extra/nettle"
cp /usr/include/sqlite3.h "$extra/"
cp /usr/include/nettle/*.h "$extra/nettle/"
flags=(-std=c++17 -fsyntax-only -Wall -Wextra -Wno-attributes -DQT_NO_DEBUG -D_WIN32_WINNT=0x0601
       -I "$root/src" -I "$extra" -I "$q" -I "$q/QtCore" -I "$q/QtGui" -I "$q/QtSql"
       -I "$q/QtNetwork" -I "$q/QtWidgets" -I "$q/QtPrintSupport"
       -I /usr/lib/x86_64-linux-gnu/qt6/mkspecs/win32-g++)
failed=0
checked=0
while IFS= read -r file; do
    checked=$((checked + 1))
    if ! out="$("$cxx" "${flags[@]}" "$file" 2>&1)"; then
        echo "== $file"
        echo "$out" | grep -E "error" | head -5
        failed=$((failed + 1))
    fi
done < <(find "$root/src" "$root/site" -name '*.cpp' ! -name 'platform_linux.cpp' | sort)
echo "$checked sources checked for Windows, $failed failed"
[ "$failed" -eq 0 ]
