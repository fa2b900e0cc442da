#!/usr/bin/env bash
# build.sh <build dir> [cmake options...]: configure and build the project in the given folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
jobs=${KORVANE_JOBS:-$(nproc 2>/dev/null || echo 8)}
cmake -S "$here" -B "$dir" "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs" > "$dir.build.log" 2>&1 || { tail -n 80 "$dir.build.log"; exit 1; }
