#!/bin/sh
# Installs the Debian packages Ostrabel needs to build, run and test.
# Safe to run again: apt-get skips what is already installed.
set -e
PKGS="g++ cmake make libwxgtk3.2-dev libpugixml-dev nlohmann-json3-dev \
libcurl4-openssl-dev libssl-dev libgtest-dev xvfb xauth openbox ca-certificates locales"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps.sh: run this as root or install sudo" >&2
        exit 1
    fi
    SUDO="sudo"
fi
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    $SUDO apt-get update
    # sudo drops the caller's environment: the setting goes through env.
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
# The tests check number text under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
