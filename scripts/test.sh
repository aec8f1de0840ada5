#!/usr/bin/env bash
# Checks the C++ sources' format, builds everything and runs every test under
# AddressSanitizer and UndefinedBehaviorSanitizer (build/asan), then the thread tests under
# ThreadSanitizer (build/tsan).
# Options: --no-tsan skips the ThreadSanitizer run; -R <regex> runs only matching tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh

tsan=1
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-tsan) tsan=0 ;;
    -R) ctest_args+=(-R "$2"); shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

jobs=${TESSARIN_JOBS:-$(nproc)}

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARIN_SANITIZE=ON -DTESSARIN_BENCH=ON >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300 "${ctest_args[@]}"

if [ "$tsan" = 1 ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARIN_TSAN=ON >/dev/null
  cmake --build build/tsan -j "$jobs"
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 300 --no-tests=ignore "${ctest_args[@]}"
fi
