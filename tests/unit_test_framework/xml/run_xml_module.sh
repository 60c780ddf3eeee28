#!/usr/bin/env bash
# Runs a test module and checks the XML it writes with a real parser.
#
#   run_xml_module.sh [--remove FILE] [--create FILE] [--xml WHAT] [--junit WHAT] \
#                     [--show FILE] [--readers DIR] -- COMMAND...
#
# WHAT is stdout, stderr or a file name. --remove and --create act before the
# run. After the module's own output this prints, for each --xml and --junit,
# whether xmllint finds the document well formed, and for each --junit what
# CI servers read from it, what the npm readers in DIR (a node_modules
# folder) read from it, and whether its totals agree with the exit code; then
# the content of every --show file. It exits with the module's exit code, or
# with 99 when a check fails.
set -u

checks=()
shows=()
readers=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case "$1" in
    --remove) rm -f "$2" ;;
    --create) echo "taken" > "$2" ;;
    --xml | --junit) checks+=("$1" "$2") ;;
    --show) shows+=("$2") ;;
    --readers) readers=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$@" >"$work/stdout" 2>"$work/stderr"
code=$?
cat "$work/stdout"
cat "$work/stderr" >&2

failed=0
fail() {
  echo "CHECK FAILED: $*"
  failed=1
}

document() {
  case "$1" in
    stdout | stderr) tr -d '\r' <"$work/$1" >"$work/doc" ;;
    *) tr -d '\r' <"$1" >"$work/doc" ;;
  esac
}

xpath() {
  xmllint --xpath "$1" "$work/doc" 2>/dev/null
}

# What Jenkins, GitLab and Azure DevOps read from a JUnit document.
# The root testsuite, or the one testsuite of a testsuites root.
suite='(/testsuite|/testsuites/testsuite)'
junit_view() {
  local tests failures errors skipped cases skipped_cases passed_cases unnamed
  tests=$(xpath "string($suite/@tests)")
  failures=$(xpath "string($suite/@failures)")
  errors=$(xpath "string($suite/@errors)")
  skipped=$(xpath "string($suite/@skipped)")
  cases=$(xpath "count($suite/testcase)")
  skipped_cases=$(xpath "count($suite/testcase[skipped])")
  passed_cases=$(xpath "count($suite/testcase[not(skipped) and not(failure) and not(error)])")
  unnamed=$(xpath 'count(//testcase[not(@name) or @name=""])')
  echo "  attributes: tests=$tests failures=$failures errors=$errors skipped=$skipped"
  echo "  testcase elements: $cases, with <skipped/>: $skipped_cases, passing: $passed_cases"
  # Jenkins: a suite without testcase children is not shown.
  [ "$cases" -gt 0 ] || fail "no testcase element"
  # Jenkins counts skipped cases by their <skipped/> element only.
  [ "$skipped_cases" = "$skipped" ] || fail "skipped=$skipped but $skipped_cases <skipped/> cases"
  # Passed cases as the parsers derive them from the attributes.
  local derived=$((tests - failures - errors - skipped))
  [ "$derived" = "$passed_cases" ] || fail "attributes give $derived passed cases, elements $passed_cases"
  # Azure DevOps drops a case without a name.
  [ "$unnamed" = 0 ] || fail "$unnamed testcase elements without a name"
  # GitLab keeps only the first case of a class with a given name.
  local i key keys=()
  for ((i = 1; i <= cases; i++)); do
    key=$(xpath "concat(($suite/testcase)[$i]/@classname, ' :: ', ($suite/testcase)[$i]/@name)")
    echo "    $key"
    keys+=("$key")
  done
  local dups
  dups=$(printf '%s\n' "${keys[@]}" | sort | uniq -d)
  [ -z "$dups" ] || fail "duplicate cases: $dups"
  # The document fails exactly when the run does.
  if [ $((failures + errors)) -gt 0 ]; then
    [ "$code" != 0 ] || fail "failures=$failures errors=$errors but exit code 0"
  else
    [ "$code" = 0 ] || fail "no failure or error but exit code $code"
  fi
  if [ -n "$readers" ]; then
    node "$(dirname "$0")/junit_readers.mjs" "$readers" "$work/doc" || fail "the npm readers disagree"
  fi
}

set -- "${checks[@]+"${checks[@]}"}"
while [ $# -gt 0 ]; do
  kind=$1 what=$2
  shift 2
  if ! [ -e "$what" ] && [ "$what" != stdout ] && [ "$what" != stderr ]; then
    fail "$what was not written"
    continue
  fi
  document "$what"
  if msg=$(xmllint --noout "$work/doc" 2>&1); then
    echo "xmllint $what: well formed"
  else
    fail "xmllint $what: $msg"
    continue
  fi
  if [ "$kind" = --junit ]; then
    echo "JUnit view of $what:"
    junit_view
  fi
done

for f in "${shows[@]+"${shows[@]}"}"; do
  echo "--- $f ---"
  if [ -e "$f" ]; then cat "$f"; echo; else echo "(missing)"; fi
done

[ "$failed" = 0 ] || exit 99
exit "$code"
