#!/usr/bin/env python3
"""Checks that every #include of the product code goes down the layer order, never up.

    scripts/check_layers.py [--graph]

The folders from the bottom up are listed in LAYERS (the same order as the top CMakeLists.txt
adds them). A file may include its own folder and the folders below it; a folder's own files
(the core) never include a ui/ file. Exits 1 and names each include that breaks the order;
--graph prints the folder graph that the includes make.
"""

import os
import re
import subprocess
import sys

LAYERS = ["platform", "settings", "base", "store", "shell", "calendar", "editing", "tasklist",
          "alarms", "exchange", "printing", "sync", "preferences", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def part(path):
    """The folder a file belongs to and whether it is on the widget side."""
    parts = path.split("/")
    return parts[0], len(parts) > 2 and parts[1] == "ui"


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    files = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=root, capture_output=True,
                           text=True, check=True).stdout.split()
    problems = []
    edges = {}
    for f in files:
        folder, ui = part(f)
        if folder not in RANK:
            continue  # tests, benchmarks, fuzzers, scripts
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for inc in INCLUDE.findall(text):
            if "/" not in inc:
                continue  # ui_*.h, moc files
            to, to_ui = part(inc)
            if to not in RANK:
                problems.append(f"{f}: includes {inc}, which is in no layer")
                continue
            if to != folder:
                edges.setdefault(folder + ("/ui" if ui else ""), set()).add(
                    to + ("/ui" if to_ui else ""))
            if RANK[to] > RANK[folder]:
                problems.append(f"{f}: includes {inc}, a layer above {folder}/")
            elif to_ui and not ui and folder != "app":
                problems.append(f"{f}: a core file includes the widget file {inc}")
    if "--graph" in sys.argv:
        for node in sorted(edges, key=lambda n: (RANK[n.split("/")[0]], n)):
            print(f"{node} -> {', '.join(sorted(edges[node], key=lambda n: (RANK[n.split('/')[0]], n)))}")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) against the layer order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
