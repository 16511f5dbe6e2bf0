#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Brevicue need.
# Idempotent: does nothing when everything is already installed.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config ccache clang-14 libclang-rt-14-dev clang-format-14
    # framework, and the headers its GUI modules compile against
    juce-modules-source libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxrender-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg-dev
    # the self-contained manual is put together at build time
    python3
    # embedded typefaces
    fonts-inter-variable fonts-inter fonts-jetbrains-mono
    # tests and benchmarks (the start-up timer and the keystroke bench watch drawing through the X
    # DAMAGE extension; the keystroke bench types and clicks through XTEST)
    googletest libgtest-dev libgmock-dev libbenchmark-dev libxdamage-dev libxfixes-dev libxtst-dev
    # an independent decoder for the MIDI files the command-line program writes
    midicsv
    # a virtual display for GUI tests, and tools to drive the real window from outside
    xvfb xauth x11-utils xdotool xclip imagemagick
    # packaging checks
    desktop-file-utils dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "${package}" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("${package}")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
