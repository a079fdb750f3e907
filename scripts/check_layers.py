#!/usr/bin/env python3
"""Checks that no logic file of src/ includes a header of a higher layer.

The layers, lowest first, are listed in src/README.md and below. A logic file (one that builds
tovik_core) may include headers of its own folder and of lower layers only. Window files (those
that build tovik_gui) may also include the window toolkit of higher layers, so they are not
checked. Usage: check_layers.py SRC_FOLDER. Exit 0 when the order holds, 1 with one line per
upward include when it does not, 2 when the tree cannot be read.
"""
import pathlib
import re
import sys

# Folders of one rank may not include each other; a folder missing here is an error, so that a
# new folder gets its place in the order.
LAYERS = [
    ["util"],
    ["engine"],
    ["errors"],
    ["options"],
    ["security"],
    ["data"],
    ["backup"],
    ["transfer"],
    ["grids"],
    ["shell"],
    ["documents"],
    ["records"],
    ["app", "cli"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include\s+"([a-z_]+)/([^"]+)"', re.M)
SOURCES = re.compile(r"target_sources\s*\(\s*(\w+)([^)]*)\)", re.S)


def window_files(folder: pathlib.Path) -> set:
    """The files that a folder's CMakeLists.txt adds to tovik_gui, with their headers."""
    listing = folder / "CMakeLists.txt"
    if not listing.is_file():
        return set()
    windows = set()
    for target, files in SOURCES.findall(listing.read_text()):
        if target != "tovik_gui":
            continue
        for name in files.split():
            if name.startswith("PRIVATE") or name.startswith("PUBLIC"):
                continue
            windows.add(name)
            windows.add(re.sub(r"\.cpp$", ".h", name))
    return windows


def check(src: pathlib.Path) -> list:
    problems = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in RANK:
            problems.append(f"{folder.name}/: this folder has no place in the layer order")
            continue
        own = RANK[folder.name]
        windows = window_files(folder)
        for path in sorted(folder.glob("*.[ch]*")):
            if path.suffix not in (".h", ".cpp") or path.name in windows:
                continue
            for match in INCLUDE.finditer(path.read_text(errors="replace")):
                target = match.group(1)
                if target == folder.name or target not in RANK:
                    continue
                if RANK[target] >= own:
                    line = path.read_text(errors="replace")[: match.start()].count("\n") + 1
                    problems.append(
                        f"{folder.name}/{path.name}:{line}: includes {target}/{match.group(2)}, "
                        f"which is not below {folder.name}/"
                    )
    return problems


def main() -> int:
    if len(sys.argv) != 2 or not pathlib.Path(sys.argv[1]).is_dir():
        print("usage: check_layers.py SRC_FOLDER", file=sys.stderr)
        return 2
    problems = check(pathlib.Path(sys.argv[1]))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
