#!/bin/sh
# Installs what is needed, builds Ostrabel and starts it.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
exec ./build/bin/Ostrabel
