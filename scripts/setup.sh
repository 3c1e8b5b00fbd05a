#!/usr/bin/env bash
# Installs the Debian packages Tactilo needs to build, run and test.
# Idempotent and quick when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libx11-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-ipafont-gothic fonts-liberation poppler-utils desktop-file-utils locales
  clang libclang-rt-14-dev clang-format
  libegl-dev libegl1 libegl-mesa0 libgbm1 ffmpeg
  libdeflate-dev
  libqcustomplot-dev qt6-svg-dev qt6-charts-dev
  at-spi2-core dbus-daemon
  # The cluster tests: a single-node Slurm, GNU parallel over ssh to a local sshd.
  slurm-wlm munge openssh-server parallel rsync
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Installing a daemon's package starts its service where nothing says not to; the tests start
  # the daemons they need themselves, so none is started here.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
    trap '$SUDO rm -f "$policy"' EXIT
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Comma-decimal locales, so the window tests can also run where numbers are written "2,5".
test_locales=(de_DE.UTF-8 fr_FR.UTF-8)
generate=0
for l in "${test_locales[@]}"; do
  if ! locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}"; then
    $SUDO sed -i "s/^# *\(${l} UTF-8\)/\1/" /etc/locale.gen
    grep -qx "${l} UTF-8" /etc/locale.gen || echo "${l} UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
done
if [ "$generate" -eq 1 ]; then
  echo "setup: generating ${test_locales[*]}"
  $SUDO locale-gen >/dev/null
fi
