#!/usr/bin/env bash
# Installs what is missing, builds the release into build/, and starts the program.
# Usage: ./run.sh [FILE]   (without FILE the bundled sample is opened)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
vantrel_ensure_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF
cmake --build build
file="${1:-samples/demo.fdu}"
exec build/bin/vantrel "$file"
