#!/usr/bin/env bash
# Compares the generated 10,000-case modules of Quill, GoogleTest, Catch2 and
# doctest: the whole-process time of a run with default parameters, and the
# compile time of one source of 1,000 cases (the build time per 1,000 cases,
# linking aside). Needs hyperfine and an optimised build tree:
#
#   cmake -S . -B build/linux-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DQUILL_BUILD_BENCH=ON -DQUILL_BUILD_TESTS=OFF
#   cmake --build build/linux-bench --target bench_entry_quill bench_entry_googletest \
#         bench_entry_catch2 bench_entry_doctest
#   bench/entry/compare.sh build/linux-bench
set -euo pipefail
build=${1:-build/linux-bench}
modules=(quill googletest catch2 doctest)

programs=()
for m in "${modules[@]}"; do
  programs+=("${build}/bin/bench_entry_${m}")
done
echo "=== whole process, 10,000 test cases, default parameters"
hyperfine -N --warmup 2 --runs "${RUNS:-20}" "${programs[@]}"

# The compile command of one 1,000-case source of each module.
compile_command() {
  "$(dirname "$0")/../compile_command.py" "${build}" "bench/entry/$1/cases_0.cpp"
}
commands=()
for m in "${modules[@]}"; do
  commands+=("$(compile_command "${m}")")
done
echo "=== compile time of one source of 1,000 test cases"
hyperfine --warmup 1 --runs "${COMPILE_RUNS:-5}" "${commands[@]}"
