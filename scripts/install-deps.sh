#!/usr/bin/env bash
# Installs the Debian 12 packages Quillmark needs to build, run and test; skips what is there.
#
#   scripts/install-deps.sh [--ask]
#
#   --ask   install nothing: name what is missing with the command that installs it, and exit
#           with status 3 when something is
set -euo pipefail

ask=0
if [ "${1:-}" = "--ask" ]; then
    ask=1
fi

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-image-formats-plugins libgl-dev
    libsqlite3-dev libhunspell-dev hunspell-en-us libzip-dev
    nlohmann-json3-dev libjpeg62-turbo-dev libpng-dev
    unzip
    libxcb1-dev
    # The test script checks the C++ files' layout against .clang-format (version 14).
    clang-format
    # The window-geometry test runs the program under a real window manager on its own X server.
    xvfb openbox qt6-qpa-plugins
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

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
if [ "$ask" -eq 1 ]; then
    echo "Missing to build Quillmark: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  ${sudo_cmd[*]}${sudo_cmd[*]:+ }apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 3
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
