#!/usr/bin/env python3
"""Doxygen input filter: the public headers document their entities with
plain // comments; this turns them into Doxygen comments on the fly.

- The comment block at the top of a header documents the file.
- A // comment on lines of its own documents what directly follows it (one
  followed by a blank line documents nothing): every
  declaration up to the next blank line or comment (a member group), unless
  a class, struct, enum or namespace starts among them.
- A // comment after code on the same line documents that line's entity.
- Lint directives (NOLINT) are dropped.
- Copy and move constructors and assignments, and deleted or defaulted
  special members, are left out of the reference: they mean what they mean
  for every class, and a class's comment says when copying is special. So are
  specialisations of std templates (std::is_error_code_enum and the like).
"""
import re
import sys

TRAILING = re.compile(r"^(\s*[^\s}].*?[;,{)}]\s*)// (.*)$")
OWN_LINE = re.compile(r"^(\s*)// ?(.*)$")
# X(X const&), X(X&&), operator=(X const&), operator=(X&&), ~X(), and any
# declaration ending in "= delete;" or "= default;", on one line.
SPECIAL = re.compile(
    r"^\s*(?:(?:virtual|explicit|constexpr|inline|QUILL_\w+)\s+)*"
    r"(?:~\w+\s*\(\s*\)"
    r"|(\w+)\s*\(\s*(?:\1\s+const\s*&|const\s+\1\s*&|\1\s*&&)\s*\w*\s*\)"
    r"|[\w:<>]+\s*&\s*operator=\s*\(\s*(?:[\w<>:]+\s+const\s*&|const\s+[\w<>:]+\s*&|[\w<>:]+\s*&&)\s*\w*\s*\))"
)
STD_SPECIALISATION = re.compile(r"^\s*template\s*<>\s*$")
STD_SCOPE = re.compile(r"^\s*(?:struct|class)\s+std::")
DELETED_OR_DEFAULT = re.compile(r"=\s*(?:delete|default)\s*;\s*(?://.*)?$")


def escape(text):
    """Comment text as Doxygen reads it literally: backslashes, at signs and
    angle brackets are not commands or markup here (paths, filters, tags)."""
    for ch in "\\@<>&":
        text = text.replace(ch, "\\" + ch)
    return text


def declaration_end(lines, start):
    """Index of the last line of the declaration or definition at `start`."""
    if lines[start].lstrip().startswith("#"):
        i = start
        while lines[i].rstrip().endswith("\\") and i + 1 < len(lines):
            i += 1
        return i
    depth = 0
    opened = False
    for i in range(start, len(lines)):
        code = lines[i].split("//")[0]
        for ch in code:
            if ch == "{":
                depth += 1
                opened = True
            elif ch == "}":
                depth -= 1
                if depth < 0:  # the enclosing scope closes: the last enumerator
                    return max(start, i - 1)
            elif ch == ";" and depth == 0 and not opened:
                return i
        if opened and depth == 0:
            return i
    return start


OPENS_SCOPE = re.compile(r"^\s*(?:template\s*<.*>\s*)?(?:class|struct|enum|union|namespace)\b")


def group_end(lines, start):
    """The last line of the run of declarations from `start` that a comment
    above it documents together, or None when that run is not a group of two
    or more plain declarations."""
    count = 0
    i = start
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if (not stripped or OWN_LINE.match(line)
                or stripped.startswith(("}", "public:", "private:", "protected:"))
                or (stripped.startswith("#") and not stripped.startswith("#define"))):
            break
        if OPENS_SCOPE.match(line):
            return None
        end = declaration_end(lines, i)
        count += 1
        i = end + 1
    return i - 1 if count >= 2 else None


def is_special(line):
    return bool(DELETED_OR_DEFAULT.search(line)) or bool(SPECIAL.match(line))


def plain_step(lines, i, out):
    """Copies the declaration line at `i` (a special member or std
    specialisation hidden, a trailing comment made a Doxygen one) and returns
    the index of the next line to look at."""
    line = re.sub(r"\s*// NOLINT.*$", "", lines[i])
    std_specialisation = (STD_SPECIALISATION.match(line) and i + 1 < len(lines)
                          and STD_SCOPE.match(lines[i + 1]))
    if is_special(line) or std_specialisation:
        end = declaration_end(lines, i + 1 if std_specialisation else i)
        out.append("/// \\cond special_members")
        out.extend([line] + lines[i + 1:end + 1])
        out.append("/// \\endcond")
        return end + 1
    trailing = TRAILING.match(line)
    if trailing and '"' not in trailing.group(1):
        out.append(f"{trailing.group(1)}///< {escape(trailing.group(2))}")
    else:
        out.append(line)
    return i + 1


def filter_plain(lines):
    """The declarations of a member group."""
    out = []
    i = 0
    while i < len(lines):
        i = plain_step(lines, i, out)
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    out = []
    in_header = True
    i = 0
    while i < len(lines):
        own = OWN_LINE.match(lines[i])
        if in_header:
            if own:
                prefix = "/// \\file\n/// " if not out else "/// "
                out.append(prefix + escape(own.group(2)))
                i += 1
                continue
            in_header = False
        if own:
            # The comment block, then the declarations it documents.
            block = []
            while i < len(lines) and OWN_LINE.match(lines[i]):
                m = OWN_LINE.match(lines[i])
                block.append(f"{m.group(1)}/// {escape(m.group(2))}")
                i += 1
            if i < len(lines) and not lines[i].strip():
                # Followed by a blank line: a section comment, documenting nothing.
                out.extend(line.replace("///", "//", 1) for line in block)
                continue
            end = group_end(lines, i)
            if end is None:
                out.extend(block)
                continue
            out.append("/// @{")
            out.extend(block)
            out.extend(filter_plain(lines[i:end + 1]))
            out.append("/// @}")
            i = end + 1
            continue
        i = plain_step(lines, i, out)
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
