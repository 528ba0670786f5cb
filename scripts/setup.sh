#!/usr/bin/env bash
# Installs the Debian packages the build needs (only what is missing), generates the Polish locale the tests
# run under (only when missing) and configures a build folder.
# Usage: scripts/setup.sh <build-dir> [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ ccache pkg-config
          qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
          libsqlite3-dev libicu-dev libxlsxwriter-dev zlib1g-dev
          fonts-dejavu-core fonts-liberation2
          xdg-utils poppler-utils unzip xvfb xauth locales)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Polish desktop the program is made for: the tests run under pl_PL.UTF-8.
if ! locale -a 2>/dev/null | grep -ix 'pl_PL\.utf-\?8' >/dev/null; then
    echo "Generating the locale pl_PL.UTF-8"
    if grep -q '^# *pl_PL.UTF-8 UTF-8' /etc/locale.gen; then
        $sudo sed -i 's/^# *\(pl_PL.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^pl_PL.UTF-8 UTF-8' /etc/locale.gen; then
        echo 'pl_PL.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen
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
