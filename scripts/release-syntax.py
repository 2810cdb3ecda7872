#!/usr/bin/env python3
"""Reads the test sources with the compiler's front end as the program build compiles them.

    scripts/release-syntax.py BUILD_DIR [-j N] [--all]

The optimised build refuses code the debug build takes: a meta-type declared after its
first use in a QFETCH is a specialisation after instantiation only where __OPTIMIZE__ is
defined (GCC then instantiates earlier). That is an error of the front end, so a test
source of the test build (BUILD_DIR, which has made the sources' moc output) is compiled
again with -fsyntax-only and the RelWithDebInfo build's flags in place of its own:
optimisation on, NDEBUG and QT_NO_DEBUG defined, no sanitizers, and without the debug
build's precompiled header, whose macros would not match. Nothing is written; the exit
status is 1 when a source fails.

Only a source that can read differently there is checked (--all checks every one): one
that, itself or through a test header it includes, declares an explicit specialisation
(Q_DECLARE_METATYPE, Q_DECLARE_TYPEINFO, template <>) or tests the macros the two builds
set differently. The libraries' own headers are compiled by the program build itself.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

# What the test build adds that the program build does not, one argument each.
DROPPED = ("-O0", "-O1", "-Og", "-g", "-g1", "-g2", "-g3", "-Werror", "-Winvalid-pch",
           "-fno-omit-frame-pointer")
DROPPED_PREFIXES = ("-fsanitize", "-fno-sanitize")
ADDED = ["-O2", "-DNDEBUG", "-DQT_NO_DEBUG", "-fsyntax-only"]


def release_arguments(arguments):
    kept = []
    skip_next = False
    for i, argument in enumerate(arguments):
        if skip_next:
            skip_next = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip_next = True
            continue
        if argument == "-include" and i + 1 < len(arguments) and arguments[i + 1].endswith("cmake_pch.hxx"):
            skip_next = True
            continue
        if argument in ("-MD", "-MMD") or argument in DROPPED or argument.startswith(DROPPED_PREFIXES):
            continue
        kept.append(argument)
    return kept[:1] + ADDED + kept[1:]


# What a source may read differently in the optimised build.
SENSITIVE = re.compile(rb"Q_DECLARE_METATYPE|Q_DECLARE_TYPEINFO|template\s*<\s*>|NDEBUG|QT_NO_DEBUG|__OPTIMIZE__")
TEST_INCLUDE = re.compile(rb'^\s*#\s*include\s+"([^"]*/tests/[^"]*)"', re.MULTILINE)


def reads_differently(path, top):
    with open(path, "rb") as f:
        text = f.read()
    if SENSITIVE.search(text):
        return True
    for header in TEST_INCLUDE.findall(text):
        header_path = os.path.join(top, header.decode())
        if os.path.isfile(header_path):
            with open(header_path, "rb") as f:
                if SENSITIVE.search(f.read()):
                    return True
    return False


def test_sources(build_dir, top):
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    for entry in entries:
        path = os.path.realpath(entry["file"])
        if not path.startswith(top + os.sep) or os.sep + "tests" + os.sep not in path:
            continue
        if not path.endswith(".cpp") or path.startswith(os.path.realpath(build_dir) + os.sep):
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        yield path, entry["directory"], release_arguments(arguments)


def check(job):
    path, directory, arguments = job
    done = subprocess.run(arguments, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    return path, done.returncode, done.stdout.decode(errors="replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("-j", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--all", action="store_true", help="check every test source")
    options = parser.parse_args()
    top = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    every = sorted(test_sources(options.build_dir, top))
    jobs = every if options.all else [job for job in every if reads_differently(job[0], top)]
    if not jobs:
        print("release-syntax: no test sources in %s/compile_commands.json" % options.build_dir, file=sys.stderr)
        return 1
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max(1, options.j)) as pool:
        for path, status, output in pool.map(check, jobs):
            if status != 0:
                failed.append(path)
                sys.stdout.write(output)
    print("release-syntax: %d of %d test sources read, %d refused" % (len(jobs), len(every), len(failed)))
    for path in failed:
        print("  " + os.path.relpath(path, top))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
