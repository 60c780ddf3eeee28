#!/usr/bin/env bash
# Runs the shard module whole and in shards, as a test runner that speaks
# Bazel's protocol would, and checks that every case runs in exactly one
# shard (the shards' JUnit documents, read by junit2json, add up to the whole
# run's), that cases stay with what they depend on, that the status file is
# touched and the premature-exit file gone after each run, that GoogleTest's
# variables select the same shards, that a shard without cases passes,
# that a malformed request is refused, that a filter selecting nothing in
# the whole tree fails every shard, and that Bazel's --test_filter
# (TESTBRIDGE_TEST_ONLY) is the run filter when no other is given.
#
#   shard_check.sh READERS -- COMMAND...   (READERS: the readers' node_modules)
# shellcheck source-path=SCRIPTDIR source=../isolated_runs/check_start.sh
source "$(dirname "$0")/../isolated_runs/check_start.sh"

# run NAME [VARIABLE=VALUE...]: runs the module with the variables, the JUnit
# document in NAME.xml; prints the document's cases.
run() {
  local name=$1
  shift
  rm -f "$name.xml" status premature
  env "$@" XML_OUTPUT_FILE="$name.xml" TEST_PREMATURE_EXIT_FILE=premature \
    "${module[@]}" >"$name.out" 2>&1
  local code=$?
  [ "$code" = 0 ] || fail "$name: exit code $code: $(cat "$name.out")"
  ! [ -e premature ] || fail "$name: the premature-exit file is left"
  if ! msg=$(xmllint --noout "$name.xml" 2>&1); then
    fail "$name.xml is not well formed: $msg"
    return
  fi
  node "$here/junit_cases.mjs" "$readers" "$name.xml" || fail "$name: junit2json failed"
}

module=("$@")
whole=$(run whole | sort)
echo "whole run:"
echo "$whole"
[ "$(echo "$whole" | wc -l)" = 12 ] || fail "the whole run has not 12 cases"

total=3
merged=""
for ((i = 0; i < total; i++)); do
  shard=$(run shard$i TEST_TOTAL_SHARDS=$total TEST_SHARD_INDEX=$i TEST_SHARD_STATUS_FILE=status)
  [ -e status ] || fail "shard $i: the status file was not touched"
  echo "shard $i of $total:"
  echo "$shard"
  # Two groups of 3, five single cases and a disabled one: 4 in each.
  [ "$(echo "$shard" | wc -l)" = 4 ] || fail "shard $i has not 4 of the 12 cases"
  # A case and what it depends on in one shard.
  for group in "chain::c1 chain::c2 elsewhere::c3" "alone::a1 needs_a_case::n1 needs_a_case::n2"; do
    found=0
    for c in $group; do
      echo "$shard" | grep -q "^$c " && found=$((found + 1))
    done
    [ "$found" = 0 ] || [ "$found" = 3 ] || fail "shard $i holds part of the group $group"
  done
  gtest=$(run gtest$i GTEST_TOTAL_SHARDS=$total GTEST_SHARD_INDEX=$i)
  [ "$gtest" = "$shard" ] || fail "GTEST_SHARD_INDEX=$i selects other cases than TEST_SHARD_INDEX"
  merged+="$shard"$'\n'
done
merged=$(echo -n "$merged" | sort)
[ "$merged" = "$whole" ] || fail "the shards do not add up to the whole run: $(diff <(echo "$whole") <(echo "$merged"))"

empty=$(run empty TEST_TOTAL_SHARDS=20 TEST_SHARD_INDEX=19)
[ -z "$empty" ] || fail "shard 19 of 20 is not empty: $empty"

rm -f refused.xml
env TEST_TOTAL_SHARDS=3 TEST_SHARD_INDEX=3 XML_OUTPUT_FILE=refused.xml "${module[@]}" >refused.out 2>&1
code=$?
[ "$code" != 0 ] || fail "TEST_SHARD_INDEX=3 of 3 is accepted"
grep -q "Invalid sharding: TEST_SHARD_INDEX=3 is not below TEST_TOTAL_SHARDS=3" refused.out ||
  fail "no clear error for TEST_SHARD_INDEX=3 of 3: $(cat refused.out)"

for ((i = 0; i < total; i++)); do
  for how in "--run_test=nosuch" "TESTBRIDGE_TEST_ONLY=nosuch"; do
    case $how in
      --*) env TEST_TOTAL_SHARDS=$total TEST_SHARD_INDEX=$i "${module[@]}" "$how" >nosuch.out 2>&1 ;;
      *) env TEST_TOTAL_SHARDS=$total TEST_SHARD_INDEX=$i "$how" "${module[@]}" >nosuch.out 2>&1 ;;
    esac
    code=$?
    [ "$code" = 200 ] && grep -q "no test cases matching filter" nosuch.out ||
      fail "shard $i with $how: exit code $code, not a failure naming the filter: $(cat nosuch.out)"
  done
done

bridge=$(run bridge TESTBRIDGE_TEST_ONLY=chain | grep ' passed$' | sort)
[ "$bridge" = $'chain::c1 passed\nchain::c2 passed' ] ||
  fail "TESTBRIDGE_TEST_ONLY=chain runs other cases: $bridge"
bridge=$(run bridge_env TESTBRIDGE_TEST_ONLY=chain QUILL_TEST_RUN_FILTERS=elsewhere/e1 |
  grep ' passed$')
[ "$bridge" = "elsewhere::e1 passed" ] ||
  fail "TESTBRIDGE_TEST_ONLY wins over QUILL_TEST_RUN_FILTERS: $bridge"

[ "$failed" = 0 ] || exit 1
echo "all checks passed"
