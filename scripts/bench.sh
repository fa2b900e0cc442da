#!/usr/bin/env bash
# Builds a release tree and runs every benchmark executable (or the ones named as arguments).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# OpenCV is the yardstick some benchmarks measure against; the library never links it.
bash "$here/scripts/setup.sh" libopencv-dev
mkdir -p "$here/build"
bash "$here/scripts/build.sh" "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
cd "$here/build/release/bench"
if [ $# -gt 0 ]; then list=("$@"); else mapfile -t list < <(find . -type f -name 'bench_*' -perm -u+x | sort); fi
for b in "${list[@]}"; do echo "== $b"; "$b" --benchmark_min_time=0.2; done
