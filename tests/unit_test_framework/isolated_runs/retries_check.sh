#!/usr/bin/env bash
# Retries of the outcomes module's flaky case (fails on its first run) and of
# fails_a_check (fails on every run): with QUILL_TEST_RETRIES=2 the flaky
# case passes on its second attempt and is flagged in its JUnit
# <system-out>, the log and the report; the other is failed with its
# earlier attempts told; without retries the flaky case fails.
#
#   retries_check.sh READERS -- COMMAND...
# shellcheck source-path=SCRIPTDIR source=check_start.sh
source "$(dirname "$0")/check_start.sh"
# A case's <system-out> text.
system_out() { xmllint --xpath "string(//testcase[@name='$1']/system-out)" junit.xml; }
expect() { # what, file or text, fixed string
  grep -qF -- "$3" <<<"$2" || fail "$1 does not say: $3"
}

rm -f flaky.count junit.xml
QUILL_TEST_RETRIES=2 "$@" --run_test=flaky:fails_a_check --logger=JUNIT,,junit.xml:HRF,message \
  --report_level=detailed >stdout 2>report
code=$?
[ "$code" = 201 ] || fail "exit code $code instead of 201"
xmllint --noout junit.xml || fail "junit.xml is not well formed"
verdicts=$(node "$here/../run_end/junit_cases.mjs" "$readers" junit.xml 2>&1)
echo "$verdicts" | grep -qx "::flaky passed" || fail "flaky is not read as passed"
echo "$verdicts" | grep -qx "::fails_a_check failure" || fail "fails_a_check is not read as failed"
[ "$(cat flaky.count)" = 2 ] || fail "flaky ran $(cat flaky.count) times instead of 2"

flaky=$(system_out flaky)
expect "flaky's system-out" "$flaky" "Quill.Test: attempt 1 of 3 failed:"
expect "flaky's system-out" "$flaky" "error: the first run fails"
expect "flaky's system-out" "$flaky" "Quill.Test: flaky: passed on attempt 2 of 3"
# Each attempt's own output after what is said of it.
[ "$(grep -E '^run [12]$' <<<"$flaky" | tr '\n' ' ')" = "run 1 run 2 " ] ||
  fail "flaky's system-out does not hold both runs' output in order"
always=$(system_out fails_a_check)
expect "fails_a_check's system-out" "$always" "Quill.Test: attempt 1 of 3 failed:"
expect "fails_a_check's system-out" "$always" "Quill.Test: attempt 2 of 3 failed:"
[ "$(xmllint --xpath "count(//testcase[@name='fails_a_check']/failure)" junit.xml)" = 1 ] ||
  fail "fails_a_check does not have the failure of its last attempt"
expect "the log" "$(cat stdout)" "Test case flaky is flaky: passed on attempt 2 after 1 failed"
grep -qE "^  1 test case out of [0-9]+ passed on a retry \(flaky\)" report ||
  fail "the report does not count one case passed on a retry"
expect "the report" "$(cat report)" "Test case \"flaky\" has passed with:"
expect "the report" "$(cat report)" "1 failed attempt before it passed (flaky)"
expect "the report" "$(cat report)" "Test case \"fails_a_check\" has failed with:"

# Without retries, isolated, the flaky case fails.
rm -f flaky.count
QUILL_TEST_ISOLATE=1 "$@" --run_test=flaky --logger=JUNIT,,junit.xml >no_retry 2>&1
code=$?
[ "$code" = 201 ] || fail "without retries: exit code $code instead of 201"
[ "$(xmllint --xpath "count(//testcase[@name='flaky']/failure)" junit.xml)" = 1 ] ||
  fail "without retries flaky did not fail"
! grep -q "flaky" <<<"$(system_out flaky)" || fail "without retries flaky is flagged"

if [ "$failed" != 0 ]; then
  echo "--- stdout"
  cat stdout
  echo "--- report"
  cat report
  exit 1
fi
echo "all checks passed"
