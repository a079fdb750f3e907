#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest (windows offscreen).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
BUILD_DIR="$build" "$root/scripts/build.sh"
# The archive reader's fuzz harness: its own clang build, run briefly. TOVIK_SKIP_FUZZ=1 skips it.
if [ -z "${TOVIK_SKIP_FUZZ:-}" ]; then
    "$root/scripts/fuzz.sh"
fi
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --timeout 300 "$@"
