#!/usr/bin/env bash
# The layer check passes on the tree and fails once a logic file includes a higher layer.
set -euo pipefail
src="$1"
checker="$(dirname "$0")/check_layers.py"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

python3 "$checker" "$src"

cp -r "$src" "$scratch/src"
printf '#include "shell/busy_dialog.h"\n' >>"$scratch/src/util/paths.cpp"
if output="$(python3 "$checker" "$scratch/src")"; then
    echo "the check passed a tree with an upward include"
    exit 1
fi
grep -q 'util/paths.cpp:.*shell/busy_dialog.h' <<<"$output"

# A window file may use the window toolkit of a higher layer.
cp -r "$src" "$scratch/windows"
printf '#include "shell/busy_dialog.h"\n' >>"$scratch/windows/data/form_progreso.cpp"
python3 "$checker" "$scratch/windows"

# A new folder needs a place in the order.
mkdir "$scratch/windows/newfolder"
! python3 "$checker" "$scratch/windows" >/dev/null
echo "layer check: ok"
