#!/bin/sh
# Configures and builds Ostrabel in ./build (Release with debug info).
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
