#!/usr/bin/env python3
"""Doxygen input filter: the public headers document their entities with
plain // comments; this turns them into Doxygen comments on the fly.

- The comment block at the top of a header documents the file.
- A // comment on lines of its own documents what follows it.
- A // comment after code on the same line documents that line's entity.
- Lint directives (NOLINT) are dropped.
"""
import re
import sys

TRAILING = re.compile(r"^(\s*\S.*?[;,{)]\s*)// (.*)$")
OWN_LINE = re.compile(r"^(\s*)// ?(.*)$")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    out = []
    in_header = True
    for line in lines:
        if "NOLINT" in line:
            line = re.sub(r"\s*// NOLINT.*$", "", line)
        own = OWN_LINE.match(line)
        if in_header:
            if own:
                prefix = "/// \\file\n/// " if not out else "/// "
                out.append(prefix + own.group(2))
                continue
            in_header = False
        if own:
            out.append(f"{own.group(1)}/// {own.group(2)}")
            continue
        trailing = TRAILING.match(line)
        if trailing and '"' not in trailing.group(1):
            out.append(f"{trailing.group(1)}///< {trailing.group(2)}")
            continue
        out.append(line)
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
