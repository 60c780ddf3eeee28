#!/usr/bin/env bash
# Compile time of one source holding a typed test case over 100 types, Quill
# against GoogleTest's TYPED_TEST, and the run of both programs. Needs
# hyperfine and an optimised build tree:
#
#   cmake --preset linux-bench
#   cmake --build --preset linux-bench --target bench_typed_quill bench_typed_googletest
#   bench/parameterized/compare.sh build/linux-bench
set -euo pipefail
build=${1:-build/linux-bench}

# The compile command of a source, from the build tree's compile_commands.json.
compile_command() {
  python3 - "${build}/compile_commands.json" "$1" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("bench/parameterized/%s" % sys.argv[2]):
        command = entry.get("command") or " ".join(entry["arguments"])
        print("cd %s && %s" % (entry["directory"], command))
        break
PY
}
echo "=== compile time of one typed case over 100 types"
hyperfine --warmup 1 --runs "${COMPILE_RUNS:-5}" \
  -n quill "$(compile_command typed_quill.cpp)" \
  -n googletest "$(compile_command typed_googletest.cpp)"
echo "=== run of the 100 instances"
hyperfine -N --warmup 2 --runs "${RUNS:-20}" \
  "${build}/bin/bench_typed_quill" "${build}/bin/bench_typed_googletest"
