#!/usr/bin/env python3
"""Prints the compile command of one source of a build tree, as
'cd <directory> && <command>', from its compile_commands.json.

   bench/compile_command.py <build tree> <end of the source's path>
"""
import json
import sys

build, suffix = sys.argv[1], sys.argv[2]
for entry in json.load(open(build + "/compile_commands.json")):
    if entry["file"].endswith(suffix):
        command = entry.get("command") or " ".join(entry["arguments"])
        print("cd %s && %s" % (entry["directory"], command))
        break
else:
    sys.exit("no compile command for %s in %s" % (suffix, build))
