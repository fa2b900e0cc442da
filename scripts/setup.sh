#!/usr/bin/env bash
# Installs, with apt-get, exactly the Debian packages of the build that are missing on this machine.
# Works as root or through sudo; runs apt-get update only when something has to be installed.
set -euo pipefail

packages=(g++ clang make cmake pkg-config git ca-certificates libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libopengl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri libglew-dev libace-dev libboost-dev
  libboost-thread-dev libboost-filesystem-dev libboost-date-time-dev libtinyxml-dev libgsl-dev libjpeg-dev
  libclang-rt-14-dev clang-format-14)
# Callers may name further packages of their own (the benchmarks' OpenCV yardstick).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
