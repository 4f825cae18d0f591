#!/usr/bin/env bash
# Installs the Debian packages the build needs when any of them is missing.
# Sourced by run.sh and test.sh; runs apt-get as root (or through sudo).
set -euo pipefail

VANTREL_PACKAGES=(
    g++ cmake ninja-build pkg-config
    zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    qt6-base-dev fonts-dejavu-core
    desktop-file-utils appstream man-db shared-mime-info libglib2.0-bin  # checks of the installed files
    dpkg-dev file  # the Debian package's dependencies (cmake --build build --target package)
    xvfb x11-utils  # the real program's title bar on an X server of its own
)

vantrel_ensure_packages() {
    local missing=()
    local pkg
    for pkg in "${VANTREL_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
