#!/usr/bin/env bash
# Builds Tessarin (build/release) and starts it. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARIN_TESTS=OFF >/dev/null
# TESSARIN_JOBS caps the build's parallel jobs (every core when unset), as in test.sh.
cmake --build build/release -j "${TESSARIN_JOBS:-$(nproc)}"
exec build/release/bin/tessarin "$@"
