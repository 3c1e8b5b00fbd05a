#!/usr/bin/env bash
# Installs the Debian packages Tactilo needs to build, run and test.
# Idempotent and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libx11-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-ipafont-gothic fonts-liberation poppler-utils desktop-file-utils
  clang libclang-rt-14-dev
  libegl-dev libegl1 libegl-mesa0 libgbm1 ffmpeg
  libqcustomplot-dev qt6-svg-dev qt6-charts-dev
)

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
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
