#!/usr/bin/env python3
"""Checks a configured Ninja build folder: every source compiled with a binary header that
another target made must be compiled with the same flags and with every macro the header was
made with (the compiler refuses the header otherwise: an error under -Werror, a silent
fallback to parsing the headers without it).

    scripts/check-pch-groups.py BUILD_DIR

Prints each source that does not fit and the count; exits 1 when there is any.
"""

import re
import sys


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1] + "/build.ninja", encoding="utf-8") as build_file:
        text = build_file.read()
    headers, users = {}, {}
    for block in re.split(r"\n(?=build )", text):
        match = re.match(r"build (\S+?\.(?:o|gch)):", block)
        if not match:
            continue
        output = match.group(1)
        defines = re.search(r"\n  DEFINES = (.*)", block)
        flags = re.search(r"\n  FLAGS = (.*)", block)
        defines = set(defines.group(1).split()) if defines else set()
        flags = flags.group(1) if flags else ""
        if output.endswith(".gch"):
            headers[output[:-len(".gch")]] = (defines, flags)
        else:
            included = re.search(r"-include (\S+cmake_pch\.hxx)", flags)
            if included:
                users[output] = (defines, included.group(1), flags)

    def plain(flags):
        return " ".join(re.sub(r"-include \S+|-x c\+\+-header|-Winvalid-pch", "", flags).split())

    problems = 0
    for output, (defines, header, flags) in sorted(users.items()):
        made = [key for key in headers if header.endswith(key)]
        if not made:
            print(f"{output}: no step makes {header}.gch")
            problems += 1
            continue
        made_defines, made_flags = headers[made[0]]
        if made_defines - defines:
            print(f"{output}: lacks {' '.join(sorted(made_defines - defines))} of its binary header")
            problems += 1
        if plain(made_flags) != plain(flags):
            print(f"{output}: compiled with other flags than its binary header")
            problems += 1
    print(f"{len(users)} sources on {len(headers)} binary headers; {problems} that do not fit")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
