#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; silent and fast when all are present.
set -euo pipefail

packages=(
    g++ cmake ninja-build ccache mold lld make pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qcoro-qt6-dev
    nlohmann-json3-dev
    libsqlite3-dev libsqlitecpp-dev
    qtkeychain-qt6-dev gnome-keyring dbus dbus-x11 libsecret-tools
    libcpp-httplib-dev libssl-dev
    fonts-material-design-icons-iconfont fonts-roboto fonts-noto-color-emoji fontconfig libfontconfig-dev
    xvfb xauth clang-format jq
    g++-mingw-w64-x86-64-posix wine wine64 doctest-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
