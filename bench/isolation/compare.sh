#!/usr/bin/env bash
# Cases run in child processes against one process and against CTest, and
# death checks against GoogleTest's, on a fixed set of cores. One command:
#
#   cmake --preset linux-bench
#   cmake --build --preset linux-bench -j4 --target bench_isolation_cases \
#         bench_isolation_death_quill bench_isolation_death_googletest
#   bench/isolation/compare.sh [build/linux-bench]
#
# Settings (environment): CORES=4 (cores given to every run with taskset; the
# last CORES online ones unless CPUS=<list> names them), ROUNDS=5 (interleaved
# rounds), CASE_US="1000 0" (per-case times to run, microseconds),
# CTEST_TESTS=1000 (how many of the 10,000 registered tests ctest runs, spread
# evenly), DEATH_CHECKS=50, DEATH_ROUNDS=10, PARTS="cases death".
# Columns that need isolated runs or death checks are skipped, saying so,
# when the framework does not have them yet. Needs hyperfine
# (tools/install-deps --bench). See README.md for what each figure means.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build/linux-bench}" && pwd)
bin=${build}/bin
ctest_dir=${build}/bench/isolation
cases=${bin}/bench_isolation_cases
module_cases=10000

cores=${CORES:-4}
online=$(nproc)
if [ -z "${CPUS:-}" ]; then
  [ "${cores}" -le "${online}" ] || { echo "CORES=${cores} but ${online} online" >&2; exit 1; }
  CPUS="$((online - cores))-$((online - 1))"
fi
rounds=${ROUNDS:-5}
command -v hyperfine >/dev/null || { echo "hyperfine missing: tools/install-deps --bench" >&2; exit 1; }
for program in "${cases}" "${bin}/bench_isolation_death_quill"; do
  [ -x "${program}" ] || { echo "${program} not built (see the top of $0)" >&2; exit 1; }
done
# An abort leaves no core file behind.
ulimit -c 0
pin="taskset -c ${CPUS}"
tmp=$(mktemp -d)
trap 'rm -rf "${tmp}"' EXIT

echo "=== $(date -u '+%F %T') on $(hostname), ${online} cores online, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "=== every run pinned to cores ${CPUS} (${cores} cores), ${rounds} interleaved rounds"

# Whether QUILL_TEST_JOBS runs the cases in other processes than the one
# started: each case notes the process it ran in.
isolation=no
self=$(BENCH_PID_FILE=${tmp}/pids BENCH_CASE_MICROSECONDS=0 QUILL_TEST_JOBS=2 \
  bash -c 'echo $$; exec "$0" --run_test=busy/0:busy/1:busy/2 >/dev/null 2>&1' "${cases}" || true)
if [ -s "${tmp}/pids" ] && grep -qv "^${self}\$" "${tmp}/pids"; then isolation=yes; fi
if [ "${isolation}" = yes ]; then
  echo "=== isolated runs: available (QUILL_TEST_JOBS ran the cases in child processes)"
else
  echo "=== isolated runs: NOT AVAILABLE in this build (QUILL_TEST_JOBS=2 ran the cases in" \
       "the process started); the QUILL_TEST_JOBS columns are skipped"
fi

part_cases() {
  local registered
  registered=$(ctest --test-dir "${ctest_dir}" -N | sed -n 's/^Total Tests: //p')
  if [ "${registered:-0}" -lt "${module_cases}" ]; then
    echo "=== ctest: only ${registered:-0} tests registered in ${ctest_dir}" \
         "(expected ${module_cases}); the ctest columns are skipped"
  fi
  local tests=${CTEST_TESTS:-1000}
  local stride=$((module_cases / tests))
  local subset="-I 1,${module_cases},${stride}"
  for us in ${CASE_US:-1000 0}; do
    local env="env BENCH_CASE_MICROSECONDS=${us}"
    local runs=("one-process=${env} ${pin} ${cases}"
                "one-case=${env} ${pin} ${cases} --run_test=busy/0")
    if [ "${isolation}" = yes ]; then
      for jobs in 1 2 4 8; do
        runs+=("jobs${jobs}=${env} QUILL_TEST_JOBS=${jobs} ${pin} ${cases}")
      done
    fi
    if [ "${registered:-0}" -ge "${module_cases}" ]; then
      runs+=("ctest-N=${env} ${pin} ctest --test-dir ${ctest_dir} ${subset} -N -Q")
      local j
      for j in $(printf '%s\n' 1 4 "${cores}" | sort -nu); do
        runs+=("ctest-j${j}=${env} ${pin} ctest --test-dir ${ctest_dir} ${subset} -j${j} -Q")
      done
    fi
    echo
    echo "=== ${module_cases} cases of ${us} us (ctest: ${tests} of them, every ${stride}th)"
    "${here}/../entry/interleave.py" --warmup "${WARMUP:-0}" --rounds "${rounds}" \
      --json "${tmp}/cases_${us}.json" "${runs[@]}"
    "${here}/figures.py" cases "${tmp}/cases_${us}.json" --cases "${module_cases}" \
      --ctest-tests "${tests}" --case-us "${us}"
  done
}

part_death() {
  local k=${DEATH_CHECKS:-50}
  local quill=${bin}/bench_isolation_death_quill
  local googletest=${bin}/bench_isolation_death_googletest
  local runs=()
  echo
  if BENCH_DEATH_CHECKS=1 "${quill}" 2>&1 | grep -q "death checks not available"; then
    echo "=== Quill death checks: NOT AVAILABLE in this build (QUILL_CHECK_DEATH undefined);" \
         "the Quill columns are skipped"
  elif ! BENCH_DEATH_CHECKS=1 "${quill}" >"${tmp}/death.log" 2>&1; then
    echo "=== Quill death checks: the module failed; the Quill columns are skipped:"
    tail -5 "${tmp}/death.log"
  else
    runs+=("quill=env BENCH_DEATH_CHECKS=${k} ${pin} ${quill}"
           "quill-baseline=env BENCH_DEATH_CHECKS=0 ${pin} ${quill}")
    if [ "${isolation}" = yes ]; then
      runs+=("quill-isolated=env BENCH_DEATH_CHECKS=${k} QUILL_TEST_ISOLATE=1 ${pin} ${quill}"
             "quill-isolated-baseline=env BENCH_DEATH_CHECKS=0 QUILL_TEST_ISOLATE=1 ${pin} ${quill}")
    fi
  fi
  if [ -x "${googletest}" ]; then
    runs+=("googletest=env BENCH_DEATH_CHECKS=${k} ${pin} ${googletest}"
           "googletest-baseline=env BENCH_DEATH_CHECKS=0 ${pin} ${googletest}")
  else
    echo "=== GoogleTest module not built (libgtest-dev missing?); its columns are skipped"
  fi
  [ ${#runs[@]} -gt 0 ] || return 0
  echo "=== ${k} death checks of std::abort() in one case, ${DEATH_ROUNDS:-10} rounds"
  "${here}/../entry/interleave.py" --warmup 1 --rounds "${DEATH_ROUNDS:-10}" \
    --json "${tmp}/death.json" "${runs[@]}"
  "${here}/figures.py" death "${tmp}/death.json" --checks "${k}"
}

for part in ${PARTS:-cases death}; do
  "part_${part}"
done
