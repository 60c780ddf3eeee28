#!/usr/bin/env bash
# The isolated() decorator in a run that is not isolated: the suite's
# aborting case fails with "aborted", its standard error in the case's JUnit
# <system-err>; the other cases pass; one well-formed document.
#
#   decorated_check.sh READERS -- COMMAND...
# shellcheck source-path=SCRIPTDIR source=check_start.sh
source "$(dirname "$0")/check_start.sh"

rm -f junit.xml
"$@" --logger=HRF,error,stdout:JUNIT,,junit.xml >stdout 2>stderr
code=$?
tr -d '\r' <stdout >stdout.txt
cat stdout.txt
[ "$code" = 201 ] || fail "exit code $code instead of 201"
grep -q 'fatal error: in "guarded/aborts": aborted' stdout.txt || fail "the abort is not the case's failure"
xmllint --noout junit.xml || fail "junit.xml is not well formed"
verdicts=$(node "$here/../run_end/junit_cases.mjs" "$readers" junit.xml | tr -d '\r' | sort)
expected=$(printf '%s\n' "guarded::aborts error" "guarded::passes passed" "::after passed" | sort)
[ "$verdicts" = "$expected" ] || fail "the readers see: $verdicts"
grep -q "about to abort" junit.xml || fail "the case's standard error is not in its <system-err>"
if grep -q "about to abort" stdout.txt; then
  fail "the case's standard error reached the module's output"
fi
[ $failed = 0 ] && echo "all checks passed"
exit $failed
