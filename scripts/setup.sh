#!/usr/bin/env bash
# Installs the Debian packages the build needs (only what is missing) and configures a build folder.
# Usage: scripts/setup.sh <build-dir> [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ ccache pkg-config
          qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
          libsqlite3-dev libicu-dev libxlsxwriter-dev zlib1g-dev
          fonts-dejavu-core fonts-liberation2
          xdg-utils poppler-utils unzip xvfb xauth)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${1:?build folder}
shift
# Configures a new folder, and an existing one whose cache lacks one of the -D settings given.
configure=0
[ -f "$build_dir/build.ninja" ] || configure=1
for arg in "$@"; do
    if [[ $arg == -D*=* ]]; then
        setting=${arg#-D}
        name=${setting%%=*}
        name=${name%%:*}
        current=$(sed -n "s/^$name:[A-Z]*=//p" "$build_dir/CMakeCache.txt" 2>/dev/null | head -n 1 || true)
        [ "$current" = "${setting#*=}" ] || configure=1
    fi
done
if ((configure)); then
    cmake -S . -B "$build_dir" -G Ninja "$@"
fi
