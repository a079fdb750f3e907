#!/usr/bin/env bash
# Builds the archive-reader fuzz harness with clang and the sanitizers into
# ${FUZZ_BUILD_DIR:-build-fuzz}, runs every seed of fuzz/corpus/backup_reader once, then fuzzes
# briefly from them (FUZZ_RUNS runs, at most FUZZ_SECONDS seconds). Exits non-zero on a crash.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seeds="$root/fuzz/corpus/backup_reader"
valid="$root/fuzz/corpus/backup_reader_valid"
started=$SECONDS

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" --target fuzz_backup_reader --parallel "$(nproc)"
harness="$build/bin/fuzz_backup_reader"
echo "fuzz: harness built in $((SECONDS - started)) s"

# New inputs go to a scratch folder: the committed seeds stay as they are.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Each run writes and syncs a few files: on a memory file system the syncs cost nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
"$harness" "$seeds"/* "$valid"/* 2>"$scratch/seeds.log" || { cat "$scratch/seeds.log"; exit 1; }
echo "fuzz: $(ls "$seeds"/* "$valid"/* | wc -l) seeds ran once"
"$harness" -runs="${FUZZ_RUNS:-2000}" -max_total_time="${FUZZ_SECONDS:-30}" \
    "$scratch" "$seeds" "$valid" 2>"$scratch/fuzz.log" || { tail -50 "$scratch/fuzz.log"; exit 1; }
tail -1 "$scratch/fuzz.log"
echo "fuzz: done in $((SECONDS - started)) s"
