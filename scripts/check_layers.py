#!/usr/bin/env python3
"""Checks that every include between the engine's folders points down the stack.

    base <- position <- eval <- search <- shell <- {tools, web}

A folder may include its own files and those of any folder below it; tools
(the companion) and web (the browser front end) are both at the top and may
not include each other. Below shell (the UCI front end), nothing reads an
option by name (the front end reads them once into typed records) and no
string holds UCI protocol text (the search reports records; the front end
formats them). With --graph, prints the folder include graph (includer ->
included, with the number of include lines) and checks nothing.
"""
import os
import re
import sys
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVEL = {"base": 0, "position": 1, "eval": 2, "search": 3, "shell": 4, "tools": 5, "web": 5}
# Quoted includes, and angle-bracket ones that name a layer folder (they
# would reach it through the include path all the same).
INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<((?:base|position|eval|search|shell|tools|web)/[^>]+)>)')
SOURCE = (".cpp", ".h")
BELOW_SHELL = ("base", "position", "eval", "search")
# The option table's own files define the getters.
OPTION_HOME = ("src/base/option.h", "src/base/option.cpp")
OPTION_READ = re.compile(r"\boption_get\w*\s*\(")
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')
UCI_TEXT = re.compile(r"\b(?:info|bestmove|readyok|uciok|id name|option name|hashfull|currmove|score (?:cp|mate))\b")


def sources():
    """(folder, path) for every C++ file of src/ and of the web front end."""
    for top in ("src", "web"):
        base = os.path.join(ROOT, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = [d for d in dirnames if d != "node_modules"]
            for name in filenames:
                if not name.endswith(SOURCE):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), ROOT)
                parts = rel.split(os.sep)
                folder = parts[1] if top == "src" else "web"
                if top == "src" and len(parts) < 3:
                    folder = "?"
                yield folder, rel


def includes(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1) or m.group(2)


def below_shell_faults(folder, path):
    """Option reads and UCI text in a file below the front end."""
    if folder not in BELOW_SHELL:
        return
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            code = line.split("//", 1)[0]
            if path not in OPTION_HOME and OPTION_READ.search(code):
                yield f"{path}:{number}: reads an option below the front end"
            for literal in STRING.findall(code):
                if UCI_TEXT.search(literal):
                    yield f"{path}:{number}: UCI text {literal} below the front end"


def target_folder(include):
    """The folder an include names, or None for a file beside the includer."""
    if "/" in include:
        return include.split("/", 1)[0]
    return None


def main():
    graph = "--graph" in sys.argv[1:]
    edges = Counter()
    faults = []
    for folder, path in sorted(sources()):
        if folder not in LEVEL:
            faults.append(f"{path}: not in a known layer folder")
            continue
        faults.extend(below_shell_faults(folder, path))
        for number, include in includes(path):
            target = target_folder(include)
            if target is None:
                continue
            edges[(folder, target)] += 1
            if target not in LEVEL:
                faults.append(f"{path}:{number}: includes \"{include}\" from no known layer")
            elif target != folder and LEVEL[target] >= LEVEL[folder]:
                way = "sideways" if LEVEL[target] == LEVEL[folder] else "up"
                faults.append(f"{path}:{number}: {folder} includes \"{include}\" ({way})")
    if graph:
        for (a, b), n in sorted(edges.items(), key=lambda e: (LEVEL.get(e[0][0], 9), e[0][0], LEVEL.get(e[0][1], 9))):
            if a != b:
                print(f"{a} -> {b} {n}")
        return 0
    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"{len(faults)} fault(s) in the layer order", file=sys.stderr)
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
