#!/bin/sh
# Installs what is needed, builds Ostrabel and runs every test.
# The tests open real windows, so they run under a virtual X server.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)"
