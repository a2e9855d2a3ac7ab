#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those that are missing,
# so a machine that already has everything installs nothing and needs no network.
# Packages given as arguments are wanted too (scripts that need more than the build, such as
# sanitize.sh, name theirs).
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config lld
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-networkauth-dev qt6-svg-dev qt6-l10n-tools libgl-dev
    libarchive-dev zlib1g-dev libtomlplusplus-dev libcmark-gfm-dev libcmark-gfm-extensions-dev libsimdjson-dev libcurl4-openssl-dev libssl-dev
    openjdk-17-jdk-headless
    xvfb qt6-qpa-plugins libxcb1-dev
    "$@"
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

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
