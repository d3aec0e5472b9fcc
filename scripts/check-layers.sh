#!/usr/bin/env bash
# Fails when a source file under src/ includes a folder above its own layer or a sibling of its
# layer, or includes by a relative path that leaves its folder ("../kiosk/x.h" would hide the
# folder from the layer test). The layers, bottom to top:
#   platform <- core <- database <- messages <- signin, cards, printing <- kiosk, desk <- startup
# Usage: check-layers.sh [SRC_DIR]   (default: the src/ folder beside this script)
set -uo pipefail
src=${1:-"$(dirname "$0")/../src"}

layer_of() {
    case "$1" in
    platform) echo 0 ;;
    core) echo 1 ;;
    database) echo 2 ;;
    messages) echo 3 ;;
    signin | cards | printing) echo 4 ;;
    kiosk | desk) echo 5 ;;
    startup) echo 6 ;;
    *) echo "" ;;
    esac
}

bad=0
while IFS= read -r -d '' file; do
    rel=${file#"$src"/}
    folder=${rel%%/*}
    [ "$folder" = "$rel" ] && continue # main.cpp sits above every layer
    own=$(layer_of "$folder")
    if [ -z "$own" ]; then
        echo "$rel: folder '$folder' has no layer; add it to scripts/check-layers.sh"
        bad=1
        continue
    fi
    while IFS= read -r line; do
        path=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">].*/\1/' <<<"$line")
        if [[ "/$path/" == */../* ]]; then
            echo "$rel includes \"$path\", a relative path that leaves $folder/: include it by its folder instead"
            bad=1
            continue
        fi
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)\/.*/\1/' <<<"$line")
        [ "$target" = "$line" ] && continue # no folder in the include
        [ "$target" = "$folder" ] && continue
        theirs=$(layer_of "$target")
        [ -z "$theirs" ] && continue # not one of ours (a generated or third-party header)
        if [ "$theirs" -ge "$own" ]; then
            echo "$rel includes $target/ (layer $theirs), but $folder/ is layer $own: only lower layers may be included"
            bad=1
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$bad" -ne 0 ]; then
    echo "layer check failed"
    exit 1
fi
echo "layer check passed"
