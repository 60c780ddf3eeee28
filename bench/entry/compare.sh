#!/usr/bin/env bash
# Compares the generated modules of Quill, GoogleTest, Catch2 and doctest, each
# row one interleaved hyperfine run of the four: the whole-process time of a
# run with default parameters (10,000 cases, and 100,000 when built with
# -DQUILL_BENCH_LARGE=ON), the compile time of one source of 1,000 cases at
# -O2, -O1 and -O0 (linking aside), and the compile time of an
# empty source that includes the framework's header. Needs hyperfine
# (tools/install-deps --bench) and an optimised build tree:
#
#   cmake -S . -B build/linux-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DQUILL_BUILD_BENCH=ON -DQUILL_BUILD_TESTS=OFF
#   cmake --build build/linux-bench --target bench_entry_quill bench_entry_googletest \
#         bench_entry_catch2 bench_entry_doctest
#   bench/entry/compare.sh build/linux-bench [processes|builds]
#
# The process rows also give each module's peak memory. BASELINE=<build tree>
# adds that tree's Quill module (of another commit) to them as quill-base.
# With BASE_INCLUDE=<another checkout>/include the build rows also compile the
# Quill sources against that checkout's headers (quill_base), for a before and
# after in the same interleaved run.
set -euo pipefail
build=${1:-build/linux-bench}
rows=${2:-all}
modules=(quill googletest catch2 doctest)

here=$(dirname "$0")
declare -A header=([quill]=quill/test/unit_test.hpp [googletest]=gtest/gtest.h
                   [catch2]=catch2/catch.hpp [doctest]=doctest/doctest.h)

for size in 10000 100000; do
  [ "${rows}" != builds ] || break
  suffix=""
  [ "${size}" = 10000 ] || suffix="_${size}"
  runs=()
  for m in "${modules[@]}"; do
    program="${build}/bin/bench_entry_${m}${suffix}"
    [ -x "${program}" ] && runs+=("${m}=${program}")
  done
  base="${BASELINE:-}/bin/bench_entry_quill${suffix}"
  [ -z "${BASELINE:-}" ] || [ ! -x "${base}" ] || runs+=("quill-base=${base}")
  [ ${#runs[@]} -gt 0 ] || continue
  echo "=== whole process, ${size} test cases, default parameters"
  "${here}/interleave.py" --memory --rounds "${RUNS:-20}" "${runs[@]}"
done

[ "${rows}" != processes ] || exit 0

# The compile command of one 1,000-case source of each module.
compile_command() {
  # The object goes nowhere: the build's own stays as it is.
  "$(dirname "$0")/../compile_command.py" "${build}" "bench/entry/$1/cases_0.cpp" |
    sed -E 's# -o [^ ]+# -o /dev/null#'
}
# The same command at another optimisation level, or on another source.
with_level() { sed -E "s/ -O[0-3s]( |$)/ $1 /" <<<"$2"; }
with_source() { sed -E "s# -c [^ ]+# -c $1#" <<<"$2"; }

empty_dir=$(mktemp -d)
trap 'rm -rf "${empty_dir}"' EXIT
declare -A command
for m in "${modules[@]}"; do
  command[${m}]=$(compile_command "${m}")
  printf '#include <%s>\n' "${header[${m}]}" >"${empty_dir}/${m}.cpp"
done
if [ -n "${BASE_INCLUDE:-}" ]; then
  command[quill_base]=$(sed -E "s# -I[^ ]*/include # -I${BASE_INCLUDE} #" <<<"${command[quill]}")
  cp "${empty_dir}/quill.cpp" "${empty_dir}/quill_base.cpp"
  modules+=(quill_base)
fi

for level in ${LEVELS:--O2 -O1 -O0}; do
  runs=()
  for m in "${modules[@]}"; do
    runs+=("${m}=$(with_level "${level}" "${command[${m}]}")")
  done
  echo "=== compile time of one source of 1,000 test cases (${level})"
  "${here}/interleave.py" --shell --warmup 0 --rounds "${COMPILE_RUNS:-3}" "${runs[@]}"
done

runs=()
for m in "${modules[@]}"; do
  runs+=("${m}=$(with_source "${empty_dir}/${m}.cpp" "${command[${m}]}")")
done
echo "=== compile time of an empty source that includes the framework's header"
"${here}/interleave.py" --shell --rounds "${EMPTY_RUNS:-10}" "${runs[@]}"
