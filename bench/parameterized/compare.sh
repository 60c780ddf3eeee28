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

compile_command() {
  "$(dirname "$0")/../compile_command.py" "${build}" "bench/parameterized/$1"
}
echo "=== compile time of one typed case over 100 types"
hyperfine --warmup 1 --runs "${COMPILE_RUNS:-5}" \
  -n quill "$(compile_command typed_quill.cpp)" \
  -n googletest "$(compile_command typed_googletest.cpp)"
echo "=== run of the 100 instances"
hyperfine -N --warmup 2 --runs "${RUNS:-20}" \
  "${build}/bin/bench_typed_quill" "${build}/bin/bench_typed_googletest"
