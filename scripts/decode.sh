#!/usr/bin/env bash
# The main job: set up the machine, build the library and the example host, and develop a frame into a
# picture on disk. Without arguments the host develops a synthetic frame; otherwise it takes the
# arguments it documents (korvane-decode --help), a raw file first. Unless --out is given, the picture
# goes to build/decoded/<name of the frame>.ppm (16-bit) and .jpg (8-bit preview).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
mkdir -p "$here/build"
bash "$here/scripts/build.sh" "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF

args=("$@")
has_out=no
name=synthetic
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --out) has_out=yes ;;
    --*) i=$((i + 1)) ;;  # every other option takes one value
    *) name=$(basename -- "${args[i]}"); name=${name%.*} ;;
  esac
done
if [ "$has_out" = no ]; then
  mkdir -p "$here/build/decoded"
  args+=(--out "$here/build/decoded/$name")
fi
"$here/build/release/tools/decode/korvane-decode" "${args[@]}"
