#!/usr/bin/env python3
"""Checks that every include and every link follows the layer map.

The layers, from the bottom, and the folders that hold them:

  0  common/
  1  logging/
  2  plugin/             the plug-in serving library, knows no provider protocol
  3  protocol/           values, records, protocol server and its serve layer
  4  framework/
  5  internal/provider/  the provider and its check functions
  6  entry               the files at the repository root (main.cpp)
  7  tools/              the host library and zestor-call
  8  tests/ bench/ fuzz/ the executable's tests, the benchmarks, the fuzzers

A file or target may use its own layer and the layers of lower levels. A
layer of the same level is a sideways step and refused like an upward one.
Test support (anything under tests/ or a `testing/` folder, a file named
*_test.cpp or *test_support.h) is for tests only: code that is no test must
not include it, and a target that is no test must not link one.

  check_layers.py includes SOURCE_ROOT [--skip DIR]...
  check_layers.py links SOURCE_ROOT SCRATCH_DIR [--cmake CMAKE] [--generator GENERATOR]
                  [-D VAR=VALUE]...

`links` configures SOURCE_ROOT afresh in SCRATCH_DIR and reads the targets
from CMake itself: the folder of each target from the file API's codemodel,
its direct links from `cmake --graphviz`. Exit status 0 when nothing is
wrong, 1 with one line per fault on standard error, 2 when the check could
not run.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys

# (folder, level) of each layer but the entry, whose files sit at the root.
LAYERS = [
    ("common/", 0),
    ("logging/", 1),
    ("plugin/", 2),
    ("protocol/", 3),
    ("framework/", 4),
    ("internal/provider/", 5),
    ("tools/", 7),
    ("tests/", 8),
    ("bench/", 8),
    ("fuzz/", 8),
]
ENTRY = ("entry", 6)

SOURCE_SUFFIXES = (".cpp", ".cc", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The (layer, level) of a path relative to the repository root, None
    when the path is in no layer."""
    if "/" not in path:
        return ENTRY
    for folder, level in LAYERS:
        if path.startswith(folder):
            return folder.rstrip("/"), level
    return None


def is_test_code(path):
    """Whether a path holds tests or their support: anything under tests/ or a
    testing/ folder, a *_test.cpp file, a *test_support.h header."""
    parts = path.split("/")
    name = parts[-1]
    return (parts[0] == "tests" or "testing" in parts[:-1] or name.endswith("_test.cpp") or
            name.endswith("test_support.h"))


def step_fault(user_layer, used_layer):
    """Why user_layer may not use used_layer, or None when it may."""
    (user, user_level), (used, used_level) = user_layer, used_layer
    if user == used or used_level < user_level:
        return None
    return "upward" if used_level > user_level else "sideways"


def source_files(root, skipped):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        relative = "" if relative == "." else relative + "/"
        subfolders[:] = sorted(
            name for name in subfolders
            if not name.startswith(".") and name != "build" and
            (relative + name) not in skipped)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield relative + name


def check_includes(root, skipped):
    faults = []
    paths = list(source_files(root, skipped))
    if not paths:
        raise RuntimeError(f"no sources under {root}")
    for path in paths:
        user = layer_of(path)
        if user is None:
            faults.append(f"{path}: in no layer")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                # The compiler looks beside the includer first, then from the root.
                beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
                if os.path.isfile(os.path.join(root, beside)):
                    included = beside
                used = layer_of(os.path.normpath(included))
                where = f'{path}:{number}: #include "{match.group(1)}"'
                if used is None:
                    faults.append(f"{where}: a file in no layer")
                    continue
                fault = step_fault(user, used)
                if fault:
                    faults.append(f"{where} goes {fault} from {user[0]} to {used[0]}")
                elif is_test_code(included) and not is_test_code(path):
                    faults.append(f"{where}: test support included by code that is no test")
    return faults


NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def read_links(dot_path):
    """The direct links of the graph: (from name, to name) pairs."""
    names, links = {}, []
    with open(dot_path, encoding="utf-8") as dot:
        for line in dot:
            node = NODE.match(line)
            if node:
                names[node.group(1)] = node.group(2)
                continue
            edge = EDGE.match(line)
            if edge:
                links.append((edge.group(1), edge.group(2)))
    return [(names[a], names[b]) for a, b in links if a in names and b in names]


class Target:
    def __init__(self, folder, installed, executable):
        self.folder = folder  # where it is defined, relative to the root, with a "/"
        self.installed = installed
        self.executable = executable


def read_targets(build_dir):
    """name -> Target of every target of the project."""
    reply = os.path.join(build_dir, ".cmake", "api", "v1", "reply")
    index = sorted(name for name in os.listdir(reply) if name.startswith("index-"))[-1]
    with open(os.path.join(reply, index), encoding="utf-8") as f:
        codemodel_file = json.load(f)["reply"]["codemodel-v2"]["jsonFile"]
    with open(os.path.join(reply, codemodel_file), encoding="utf-8") as f:
        codemodel = json.load(f)
    targets = {}
    for configuration in codemodel["configurations"]:
        for entry in configuration["targets"]:
            with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
                target = json.load(f)
            folder = target["paths"]["source"]
            folder = "" if folder == "." else folder + "/"
            targets[target["name"]] = Target(folder, "install" in target,
                                             target["type"] == "EXECUTABLE")
    return targets


def is_test_framework(name):
    return name.startswith(("GTest::", "GMock::")) or re.search(r"lib(gtest|gmock)", name)


def check_links(targets, links):
    faults = []
    linked_by = {}
    for user, used in links:
        linked_by.setdefault(user, []).append(used)

    # Test code: defined in a folder of tests or their support, or a program
    # that runs on the test framework.
    def is_test_target(name):
        target = targets[name]
        return is_test_code(target.folder + "CMakeLists.txt") or (target.executable and any(
            is_test_framework(used) for used in linked_by.get(name, [])))

    for name, target in sorted(targets.items()):
        if layer_of(target.folder + "CMakeLists.txt") is None:
            faults.append(f"{name} ({target.folder}): in no layer")
    for user, used in links:
        if user not in targets:
            continue
        user_folder = targets[user].folder
        user_layer = layer_of(user_folder + "CMakeLists.txt")
        if used not in targets:
            if is_test_framework(used) and not is_test_target(user):
                faults.append(f"{user} ({user_folder}) links the test framework {used}")
            continue
        used_folder = targets[used].folder
        used_layer = layer_of(used_folder + "CMakeLists.txt")
        if user_layer is None or used_layer is None:
            continue  # named above
        where = f"{user} ({user_folder}) links {used} ({used_folder})"
        fault = step_fault(user_layer, used_layer)
        if fault:
            faults.append(f"{where}: goes {fault} from {user_layer[0]} to {used_layer[0]}")
        elif is_test_target(used) and not is_test_target(user):
            faults.append(f"{where}: test code linked by a target that is no test")
    for name, target in sorted(targets.items()):
        if target.installed and is_test_target(name):
            faults.append(f"{name} ({target.folder}) is installed but is test code")
    return faults


def configure(root, scratch, cmake, generator, definitions):
    """Configures root in scratch; returns the path of the graph."""
    shutil.rmtree(scratch, ignore_errors=True)
    query = os.path.join(scratch, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    dot = os.path.join(scratch, "links.dot")
    command = [cmake, "-S", root, "-B", scratch, f"--graphviz={dot}"]
    if generator:
        command += ["-G", generator]
    command += [f"-D{definition}" for definition in definitions]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stdout)
        raise RuntimeError(f"configuring {root} failed")
    return dot


def main():
    parser = argparse.ArgumentParser(description="Checks includes and links against the layer map.")
    commands = parser.add_subparsers(dest="command", required=True)
    includes = commands.add_parser("includes")
    includes.add_argument("root")
    includes.add_argument("--skip", action="append", default=[],
                          help="a folder, relative to the root, left unread")
    links = commands.add_parser("links")
    links.add_argument("root")
    links.add_argument("scratch")
    links.add_argument("--cmake", default="cmake")
    links.add_argument("--generator", help="the CMake generator of the scratch tree")
    links.add_argument("-D", dest="definitions", action="append", default=[])
    args = parser.parse_args()

    root = os.path.abspath(args.root)
    try:
        if args.command == "includes":
            faults = check_includes(root, set(args.skip))
        else:
            dot = configure(root, os.path.abspath(args.scratch), args.cmake, args.generator,
                            args.definitions)
            targets, links = read_targets(args.scratch), read_links(dot)
            # An empty graph would pass every rule: it means the reading failed.
            if not targets or not links:
                raise RuntimeError(f"CMake described no targets or no links of {root}")
            faults = check_links(targets, links)
    except (OSError, RuntimeError, KeyError, ValueError) as error:
        print(f"check_layers: {error}", file=sys.stderr)
        return 2
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check_layers: {len(faults)} step(s) against the layer map", file=sys.stderr)
        return 1
    print(f"check_layers: {args.command} follow the layer map")
    return 0


if __name__ == "__main__":
    sys.exit(main())
