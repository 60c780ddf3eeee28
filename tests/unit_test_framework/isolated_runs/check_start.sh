# Sourced by the check scripts of isolated_runs and run_end, called as
#   <script> READERS -- COMMAND...
# Takes READERS (the npm JUnit readers' node_modules) and the "--", leaving
# the module's command in "$@"; sets `here` to the scripts' folder and
# `failed` to 0; `fail TEXT` says a check failed and sets it to 1.
# shellcheck shell=bash disable=SC2034 # the variables are the scripts' own
set -u
readers=$1
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
failed=0
fail() {
  echo "CHECK FAILED: $*"
  failed=1
}
