#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-packages.sh
vantrel_ensure_packages

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANTREL_SANITIZE=ON -DVANTREL_WERROR=ON -DVANTREL_BENCH=OFF
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j"$(nproc)"

if command -v clang++ >/dev/null 2>&1 && [ -x fuzz/run-fuzz.sh ]; then
    fuzz/run-fuzz.sh 60
fi
