#!/usr/bin/env bash
# Quill fibers beside Go in one run: the skynet tree (1,000,000 leaves by
# default) on one thread and on every core, each as a whole process with its
# time and peak resident memory (GNU time); then the switch benchmarks of
# bench_fiber (yield round trip, spawn + join, mutex ping-pong against the
# bare context round trip). The Go program is built here when `go` is on
# PATH (`tools/install-deps --bench` installs golang-go for the benchmarks).
#
#   cmake --preset linux-bench && cmake --build --preset linux-bench \
#         --target bench_fiber bench_fiber_skynet bench_fiber_page_floor
#   bench/fiber/compare.sh [build/linux-bench] [leaves] [rounds]
#
# With several rounds every row runs once per round, Go and Quill in turn,
# so that a noisy machine weighs on both alike.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/linux-bench}
leaves=${2:-1000000}
rounds=${3:-1}
cores=$(nproc)
skynet=${build}/bin/bench_fiber_skynet
floor=${build}/bin/bench_fiber_page_floor

measure() { # label, command...
  local label=$1
  shift
  local out
  out=$( { /usr/bin/time -f "%e %M" "$@" >/dev/null; } 2>&1 | tail -n 1)
  printf '%-54s %8.2f s %8.0f MiB\n' "${label}" "${out% *}" "$(( ${out#* } / 1024 ))"
}

echo "=== skynet, ${leaves} leaves: wall time, peak resident memory"
gobin=
if command -v go >/dev/null; then
  gobin=${build}/bench_fiber_go_skynet
  (cd "${here}/go" && go build -o "$(realpath -m "${OLDPWD}/${gobin}")" skynet.go)
else
  echo "(go is not installed: no Go rows)"
fi
for round in $(seq "${rounds}"); do
  [ "${rounds}" -eq 1 ] || echo "--- round ${round}"
  if [ -n "${gobin}" ]; then
    measure "go, GOMAXPROCS=1" env GOMAXPROCS=1 "${gobin}" "${leaves}"
  fi
  measure "quill, short fibers (run_next, 16 KiB), 1" "${skynet}" "${leaves}" short 1
  measure "quill, defaults (round_robin, queued), 1" "${skynet}" "${leaves}" default 1
  measure "quill, defaults but fixedsize_stack, 1" "${skynet}" "${leaves}" malloc 1
  # The kernel's part of the defaults on one thread: every fiber of the tree
  # alive at once, one fresh page each.
  measure "page floor (one page per stack, no fiber), 1" "${floor}" $(( leaves / 9 * 10 + 1 ))
  if [ -n "${gobin}" ]; then
    measure "go, GOMAXPROCS=${cores}" env GOMAXPROCS="${cores}" "${gobin}" "${leaves}"
  fi
  measure "quill, short fibers (run_next_stealing, 16 KiB), ${cores}" "${skynet}" "${leaves}" short "${cores}"
  measure "quill, defaults (work_stealing), ${cores}" "${skynet}" "${leaves}" default "${cores}"
done

echo "=== switches"
"${build}/bin/bench_fiber" --benchmark_filter='round_trip|spawn|mutex'
