#!/usr/bin/env bash
# The size of the programs' .wasm and .js in a built page folder, together.
set -euo pipefail
dir=${1:-build/web}
total=0
for f in "$dir"/*.wasm "$dir"/*.js; do
  [ -e "$f" ] || continue
  case $(basename "$f") in vga.js | programs.js) continue ;; esac
  total=$((total + $(stat -c %s "$f")))
done
echo "web: the programs' wasm and js come to $total bytes ($((total / 1024)) KiB)"
