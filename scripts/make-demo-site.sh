#!/usr/bin/env bash
# Lays out a demo site folder: the executable, the site stand-ins, the INI files and Keys.INI.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="${1:-site-demo}"
mkdir -p "$site"
cp "$root/build/src/lis-station" "$site/"
cp "$root"/demo/ini/*.INI "$site/"
