#!/usr/bin/env python3
"""Checks that the names a header's comments quote in backticks exist: each
`name` (or the last part of `a::b::name`, without call parentheses) must be
an identifier of the code, comments left out, of include/ or src/. Quoted
text that is not a name (`"stdout"`, `a + b`, numbers) is not checked, nor
names of the standard library (`std::...`).

    check-comment-names.py <repository root> <header>...
"""
import pathlib
import re
import sys

QUOTED = re.compile(r"`([^`]+)`")
NAME = re.compile(r"^~?[A-Za-z_][A-Za-z_0-9]*(?:::~?[A-Za-z_][A-Za-z_0-9]*)*(?:\(\))?$")
IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
COMMENT = re.compile(r"//.*?$|/\*.*?\*/", re.S | re.M)
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def code_identifiers(root):
    names = set()
    for folder in ("include", "src"):
        for f in (root / folder).rglob("*"):
            if f.suffix in (".hpp", ".cpp", ".h", ".S", ".c"):
                text = f.read_text(encoding="utf-8", errors="replace")
                text = STRING.sub('""', COMMENT.sub("", text))
                names.update(IDENT.findall(text))
    return names


def main():
    root = pathlib.Path(sys.argv[1])
    known = code_identifiers(root)
    problems = 0
    for header in sys.argv[2:]:
        path = pathlib.Path(header)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if "//" not in line:
                continue
            comment = line[line.index("//"):]
            for quoted in QUOTED.findall(comment):
                if quoted.startswith("std::") or not NAME.match(quoted):
                    continue
                last = quoted.removesuffix("()").split("::")[-1].lstrip("~")
                if last not in known:
                    print(f"{path}:{number}: `{quoted}` names nothing in the code")
                    problems += 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
