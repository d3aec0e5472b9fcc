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
       -I "$root/src" -I "$root/site" -I "$root/demo" -I "$extra" -I "$q" -I "$q/QtCore" -I "$q/QtGui" -I "$q/QtSql"
       -I "$q/QtNetwork" -I "$q/QtWidgets" -I "$q/QtPrintSupport"
       -I /usr/lib/x86_64-linux-gnu/qt6/mkspecs/win32-g++)
# One compiler per core; each failing file leaves its first errors in the results folder.
check_one() {
    local file=$1 out
    if ! out="$("$cxx" "${flags[@]}" "$file" 2>&1)"; then
        { echo "== $file"; echo "$out" | grep -E "error" | head -5; } > "$extra/failed.$BASHPID"
    fi
}
export -f check_one
export cxx extra
FLAGS_DECL="$(declare -p flags)"
export FLAGS_DECL
# Files ending in _cups.cpp are the Linux print spooler binding; Windows prints through QPrinter.
# lis-station also links the demo hospital's stored-function stand-ins.
mapfile -t files < <({
    find "$root/src" "$root/site" -name '*.cpp' ! -name 'platform_linux.cpp' ! -name '*_cups.cpp'
    echo "$root/demo/hospital_functions.cpp"
} | sort)
printf '%s\0' "${files[@]}" |
    xargs -0 -n 1 -P "$(nproc)" bash -c 'eval "$FLAGS_DECL"; check_one "$1"' _
failed=0
for f in "$extra"/failed.*; do
    [ -e "$f" ] || continue
    cat "$f"
    failed=$((failed + 1))
done
echo "${#files[@]} sources checked for Windows, $failed failed"
[ "$failed" -eq 0 ]
