#!/usr/bin/env python3
"""Prints the include graph between the subsystems under src/ as the #include lines draw it.

Each file belongs to its folder's logic library (kw_<folder>) or to the window library
(kwitolan_widgets), as the folder's CMakeLists.txt lists it. For every library part the
script prints the other folders whose headers it includes. docs/HACKING.md shows the result.
Usage: scripts/include-graph.py
"""
import pathlib
import re

SRC = pathlib.Path(__file__).resolve().parent.parent / "src"
SOURCES = re.compile(r"target_sources\((\w+)\s+PRIVATE(.*?)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/', re.M)


def owners(folder):
    """Maps each file of the folder to the target its CMakeLists.txt puts it in."""
    text = (folder / "CMakeLists.txt").read_text(encoding="utf-8")
    result = {}
    for target, files in SOURCES.findall(text):
        for name in files.split():
            result[name] = "windows" if target == "kwitolan_widgets" else "logic"
    return result


def main():
    folders = sorted(p for p in SRC.iterdir() if (p / "CMakeLists.txt").exists())
    names = {f.name for f in folders}
    graph = {}
    for folder in folders:
        part_of = owners(folder)
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            relative = path.relative_to(folder).as_posix()
            part = part_of.get(relative, "windows" if folder.name in ("app", "ui") else "?")
            used = set(INCLUDE.findall(path.read_text(encoding="utf-8"))) & names
            graph.setdefault((folder.name, part), set()).update(used - {folder.name})
    for (name, part), used in sorted(graph.items()):
        print(f"{name:12} {part:8} -> {' '.join(sorted(used)) or '-'}")


if __name__ == "__main__":
    main()
