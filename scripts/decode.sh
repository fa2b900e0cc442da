#!/usr/bin/env bash
# The main job: set up the machine, build the library and the example host, and decode a frame.
# Without arguments the host writes a synthetic frame itself; otherwise it takes the arguments it documents.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
mkdir -p "$here/build"
bash "$here/scripts/build.sh" "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
"$here/build/release/tools/decode/korvane-decode" "$@"
