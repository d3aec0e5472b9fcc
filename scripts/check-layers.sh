#!/usr/bin/env bash
# Fails when a source file under src/ includes a folder above its own layer or a sibling of its
# layer, or includes by a relative path that leaves its folder ("../kiosk/x.h" would hide the
# folder from the layer test). The layers, bottom to top:
#   platform <- core <- database <- messages <- signin, cards, printing <- kiosk, desk <- startup
# Usage: check-layers.sh [SRC_DIR]   (default: the src/ folder beside this script)
set -uo pipefail
src=${1:-"$(dirname "$0")/../src"}

# Sets LAYER to the layer of a folder of src/ (empty for a folder outside the layers).
layer_of() {
    case "$1" in
    platform) LAYER=0 ;;
    core) LAYER=1 ;;
    database) LAYER=2 ;;
    messages) LAYER=3 ;;
    signin | cards | printing) LAYER=4 ;;
    kiosk | desk) LAYER=5 ;;
    startup) LAYER=6 ;;
    *) LAYER="" ;;
    esac
}

bad=0
while IFS= read -r -d '' file; do
    rel=${file#"$src"/}
    folder=${rel%%/*}
    [ "$folder" = "$rel" ] && continue # main.cpp sits above every layer
    layer_of "$folder"
    own=$LAYER
    if [ -z "$own" ]; then
        echo "$rel: folder '$folder' has no layer; add it to scripts/check-layers.sh"
        bad=1
        continue
    fi
    while IFS= read -r line; do
        # The included path, and its first folder when it names one (no programs started per
        # line: the check reads every include of the tree).
        [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]*)[\"\>] ]] || continue
        path=${BASH_REMATCH[1]}
        if [[ "/$path/" == */../* ]]; then
            echo "$rel includes \"$path\", a relative path that leaves $folder/: include it by its folder instead"
            bad=1
            continue
        fi
        [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"/]+)/ ]] || continue
        target=${BASH_REMATCH[1]}
        [ "$target" = "$folder" ] && continue
        layer_of "$target"
        theirs=$LAYER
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
