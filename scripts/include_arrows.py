#!/usr/bin/env python3
"""Checks the include arrows between the folders of the source tree.

Reads the allowed arrows (the section "## Allowed arrows" of docs/ARCHITECTURE.md: one line
"folder: other-folder ..." per folder) and every `#include "folder/file"` of the tree's C and
C++ files, and prints one line "path:line: ..." for each include that reaches a folder its own
folder may not include, and for each folder of the tree that the list does not name. The list
itself must allow no cycle and no arrow between the two engines. A folder's tests (files named
*_test.cpp or *_fuzz.cpp, and test_*.hpp headers for them) may also include the test library,
testing/, which sits above the code it tests; no other file may. Exit status 0 when all is well,
1 otherwise (2 for a list that cannot be read).

Usage: include_arrows.py [ROOT] [--doc PATH]   (ROOT defaults to the folder above this script)
"""

import argparse
import os
import re
import sys

SECTION = "## Allowed arrows"
ENGINES = ("enumerator", "fast-search")
TEST_LIBRARY = "testing"
TEST_FILE = re.compile(r"^(?:.*_test\.cpp|.*_fuzz\.cpp|test_.*\.hpp)$")
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inc", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')
ARROW_LINE = re.compile(r"^([A-Za-z0-9_.-]+):((?:\s+[A-Za-z0-9_.-]+)*)\s*$")


class ListError(Exception):
    """The list of allowed arrows is missing or malformed."""


def read_allowed(doc_path):
    """The allowed arrows of the document: {folder: set of folders it may include}."""
    try:
        with open(doc_path, encoding="utf-8") as doc:
            lines = doc.read().splitlines()
    except OSError as error:
        raise ListError(f"{doc_path}: cannot be read: {error.strerror}") from error
    try:
        start = lines.index(SECTION) + 1
    except ValueError as error:
        raise ListError(f'{doc_path}: has no section "{SECTION}"') from error
    allowed = {}
    for number, line in enumerate(lines[start:], start + 1):
        if line.startswith("## "):
            break
        match = ARROW_LINE.match(line)
        if not match:
            continue  # prose and the code fence around the list
        folder = match.group(1)
        if folder in allowed:
            raise ListError(f"{doc_path}:{number}: folder {folder} is listed twice")
        allowed[folder] = set(match.group(2).split())
    if not allowed:
        raise ListError(f'{doc_path}: section "{SECTION}" lists no folder')
    return allowed


def rule_problems(allowed):
    """What is wrong with the list itself: arrows to unlisted folders, between the engines, and
    cycles."""
    problems = []
    for folder, targets in sorted(allowed.items()):
        for target in sorted(targets):
            if target not in allowed:
                problems.append(f"the list lets {folder} include {target}, which has no line")
            if target == folder:
                problems.append(f"the list lets {folder} include itself")
    for a, b in (ENGINES, ENGINES[::-1]):
        if b in allowed.get(a, ()):
            problems.append(f"the list lets the engine {a} include the engine {b}")
    # A depth-first walk; a folder met again on the current path closes a cycle.
    state = {}

    def walk(folder, path):
        state[folder] = "open"
        for target in sorted(allowed.get(folder, ())):
            if target not in allowed or target == folder:
                continue
            if state.get(target) == "open":
                cycle = path[path.index(target):] + [target]
                problems.append("the list allows the cycle " + " -> ".join(cycle))
            elif target not in state:
                walk(target, path + [target])
        state[folder] = "done"

    for folder in sorted(allowed):
        if folder not in state:
            walk(folder, [folder])
    return problems


def tree_folders(root):
    """The top-level folders of the tree that hold sources: not hidden, not a build tree."""
    folders = []
    for entry in sorted(os.listdir(root)):
        path = os.path.join(root, entry)
        if not os.path.isdir(path) or entry.startswith(".") or entry.startswith("build"):
            continue
        if os.path.exists(os.path.join(path, "CMakeCache.txt")):
            continue
        folders.append(entry)
    return folders


def source_files(root, folder):
    for directory, subdirectories, files in os.walk(os.path.join(root, folder)):
        subdirectories[:] = sorted(d for d in subdirectories if not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(directory, name)


def include_problems(root, allowed):
    """One message per include that breaks the list, and per unlisted folder with sources."""
    problems = []
    folders = tree_folders(root)
    known = set(folders) | set(allowed)
    for folder in folders:
        files = list(source_files(root, folder))
        if folder not in allowed:
            if files:
                problems.append(f"{folder}/: folder has no line under \"{SECTION}\"")
            continue
        for path in files:
            relative = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if target == folder or target not in known:
                        continue  # its own folder, or no folder of the tree
                    if target == TEST_LIBRARY and TEST_FILE.match(os.path.basename(path)):
                        continue  # a test of the folder, on the test library
                    if target not in allowed[folder]:
                        problems.append(
                            f"{relative}:{number}: {folder} may not include {target} "
                            f"({line.strip()})")
    return problems


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.dirname(here))
    parser.add_argument("--doc", help="the list (default: ROOT/docs/ARCHITECTURE.md)")
    options = parser.parse_args(argv)
    doc = options.doc or os.path.join(options.root, "docs", "ARCHITECTURE.md")
    try:
        allowed = read_allowed(doc)
    except ListError as error:
        print(error, file=sys.stderr)
        return 2
    problems = rule_problems(allowed) + include_problems(options.root, allowed)
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
