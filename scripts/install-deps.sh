#!/bin/sh
# Installs the Debian packages Ostrabel needs to build, run and test.
# Safe to run again: apt-get skips what is already installed.
set -e
PKGS="g++ cmake make libwxgtk3.2-dev libpugixml-dev nlohmann-json3-dev \
libcurl4-openssl-dev libgtest-dev xvfb xauth ca-certificates locales"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=""
for p in $PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
# The tests check number text under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
