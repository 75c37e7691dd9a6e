#!/usr/bin/env bash
# The size of a built page folder: the programs' .wasm and .js together, and
# with the page's own files.
set -euo pipefail
dir=${1:-build/web}
programs=0
page=0
for f in "$dir"/*; do
  [ -f "$f" ] || continue
  size=$(stat -c %s "$f")
  case $(basename "$f") in
  vga.js | programs.js | *.html | *.css) page=$((page + size)) ;;
  *.wasm | *.js) programs=$((programs + size)) ;;
  esac
done
echo "web: the programs' wasm and js come to $programs bytes ($((programs / 1024)) KiB)," \
  "$((programs + page)) bytes with the page"
