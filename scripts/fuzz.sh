#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and the sanitizers into ${FUZZ_BUILD_DIR:-build-fuzz}: the
# archive reader's and the transfer readers'. Each runs every seed of its corpus once, then fuzzes
# briefly from them (FUZZ_RUNS runs, at most FUZZ_SECONDS seconds). Exits non-zero on a crash.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
started=$SECONDS

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" --target fuzz_backup_reader fuzz_transfer_readers --parallel "$(nproc)"
echo "fuzz: harnesses built in $((SECONDS - started)) s"

# New inputs go to a scratch folder: the committed seeds stay as they are.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Each run writes and syncs a few files: on a memory file system the syncs cost nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

# fuzz HARNESS SEED_FOLDER...: the seeds once, then a brief fuzzing run from them.
fuzz() {
    local name="$1"
    shift
    local harness="$build/bin/$name"
    local seeds=()
    for folder in "$@"; do
        seeds+=("$folder"/*)
    done
    mkdir -p "$scratch/$name"
    "$harness" "${seeds[@]}" 2>"$scratch/$name.seeds.log" || { cat "$scratch/$name.seeds.log"; exit 1; }
    echo "fuzz: $name: ${#seeds[@]} seeds ran once"
    "$harness" -runs="${FUZZ_RUNS:-2000}" -max_total_time="${FUZZ_SECONDS:-30}" \
        "$scratch/$name" "$@" 2>"$scratch/$name.log" || { tail -50 "$scratch/$name.log"; exit 1; }
    tail -1 "$scratch/$name.log"
}

fuzz fuzz_backup_reader "$root/fuzz/corpus/backup_reader" "$root/fuzz/corpus/backup_reader_valid"
fuzz fuzz_transfer_readers "$root/fuzz/corpus/transfer_readers"
echo "fuzz: done in $((SECONDS - started)) s"
