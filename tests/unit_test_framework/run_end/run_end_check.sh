#!/usr/bin/env bash
# Runs the dying module one way and checks the documents it leaves: the XML
# log, the JUnit document and the XML report well formed (xmllint), the JUnit
# document as CI servers read it (junit2json and test-results-parser, whose
# totals must agree with the cases), the dying case named with
# the reason, the cases after it not passed, the premature-exit file left.
#
#   run_end_check.sh READERS WAY REASON MAX_SECONDS -- COMMAND...
#
# READERS is the node_modules folder of the npm JUnit readers; REASON an extended
# regular expression the dying case's log entry must match; WAY "slow" runs
# the module to its normal end instead. MAX_SECONDS bounds the run.
#
# With RUN_END_SEND set to a signal name, the way is "signal": the signal is
# sent from here once the case is running, and the module must die of it
# (exit status 128 + its number) unless RUN_END_EXIT says which exit code to
# expect instead.
set -u
readers=$1 way=$2 reason=$3 max_seconds=$4
shift 5
here=$(cd "$(dirname "$0")" && pwd)
send=${RUN_END_SEND:-}

rm -f log.xml junit.xml report.xml premature stdout stderr ready runner.xml
export TEST_PREMATURE_EXIT_FILE=premature
export RUN_END_WAY=$way

# Killed outright, the run writes nothing: the JUnit document a test runner
# asks for (XML_OUTPUT_FILE) must not be left as an empty file, which Bazel
# would keep and read as a document.
if [ "$send" = KILL ]; then
  XML_OUTPUT_FILE=runner.xml "$@" >stdout 2>stderr &
  pid=$!
  for _ in $(seq 200); do
    [ -e ready ] && break
    sleep 0.05
  done
  kill -s KILL $pid
  wait $pid
  code=$?
  echo "exit code $code"
  if [ -e runner.xml ]; then
    echo "CHECK FAILED ($way): runner.xml is left by a run that never ended"
    ls -l runner.xml
    exit 1
  fi
  [ -e premature ] || { echo "CHECK FAILED ($way): no premature-exit file"; exit 1; }
  echo "all checks passed"
  exit 0
fi
start=$(date +%s%N)
# A job started in the background of a script ignores SIGINT unless told otherwise.
env --default-signal=INT "$@" --logger=XML,all,log.xml:JUNIT,,junit.xml:HRF,message \
  --report_format=XML --report_level=detailed --report_sink=report.xml >stdout 2>stderr &
pid=$!
if [ -n "$send" ]; then
  for _ in $(seq 200); do
    [ -e ready ] && break
    sleep 0.05
  done
  kill -s "$send" $pid
fi
wait $pid
code=$?
seconds=$((($(date +%s%N) - start) / 1000000000))

failed=0
fail() {
  echo "CHECK FAILED ($way): $*"
  failed=1
}

for doc in log.xml junit.xml report.xml; do
  if ! [ -s "$doc" ]; then
    fail "$doc was not written"
  elif ! msg=$(xmllint --noout "$doc" 2>&1); then
    fail "$doc is not well formed: $msg"
  fi
done
cases=$(node "$here/junit_cases.mjs" "$readers" junit.xml 2>&1) || fail "junit2json: $cases"
node "$here/../xml/junit_readers.mjs" "$readers" junit.xml || fail "the JUnit readers disagree"
echo "exit code $code after ${seconds}s; JUnit cases:"
echo "$cases"

verdict() { echo "$cases" | sed -n "s/^$1 //p"; }
[ "$(verdict first::passes)" = passed ] || fail "first::passes did not pass"
[ "$(echo "$cases" | wc -l)" = 5 ] || fail "not every case is in the JUnit document"
[ "$seconds" -le "$max_seconds" ] || fail "the run took ${seconds}s, more than ${max_seconds}s"
entry=$(xmllint --xpath 'string(//TestCase[@name="ends_the_run"]/Exception)' log.xml 2>/dev/null)
result=$(xmllint --xpath 'string(//TestCase[@name="ends_the_run"]/@result)' report.xml 2>/dev/null)

if [ "$way" = observer_throws ] || [ "$way" = formatter_throws ]; then
  # The run goes on: the case the observer was told about fails, the rest pass.
  [ "$code" != 0 ] || fail "exit code 0"
  [ "$(verdict dying::ends_the_run)" = error ] || fail "dying::ends_the_run is not an error"
  for c in dying::slow_without_limit last::never_runs last::never_runs_either; do
    [ "$(verdict $c)" = passed ] || fail "$c did not pass"
  done
  echo "log entry: $entry"
  echo "$entry" | grep -Eq "$reason" || fail "the log entry of the case does not say '$reason'"
  [ "$(grep -c "$reason" stderr)" = 1 ] || fail "not one line on standard error"
  ! [ -e premature ] || fail "the premature-exit file is left after a normal end"
elif [ "$way" = slow ]; then
  [ "$code" = 0 ] || fail "exit code $code"
  [ "$(verdict dying::slow_without_limit)" = passed ] || fail "the slow case did not pass"
  ! [ -e premature ] || fail "the premature-exit file is left after a normal end"
else
  [ "$code" != 0 ] || fail "exit code 0"
  if [ -n "$send" ]; then
    expected=${RUN_END_EXIT:-$((128 + $(kill -l "$send")))}
    [ "$code" = "$expected" ] || fail "exit code $code instead of $expected (died of SIG$send)"
  fi
  [ "$(verdict dying::ends_the_run)" = error ] || fail "dying::ends_the_run is not an error"
  for c in last::never_runs last::never_runs_either; do
    v=$(verdict $c)
    [ -n "$v" ] && [ "$v" != passed ] || fail "$c: '$v' instead of not run"
  done
  echo "log entry: $entry"
  echo "$entry" | grep -Eq "$reason" || fail "the log entry of the dying case does not say '$reason'"
  [ -n "$result" ] && [ "$result" != passed ] || fail "report result '$result'"
  [ -e premature ] || fail "no premature-exit file after a premature end"
  if [ "$way" = observer_faults ]; then
    [ "$(grep -c "observer .*faulty_observer failed" stderr)" = 1 ] ||
      fail "not one line on standard error"
  fi
fi
if [ "$way" = hang ]; then
  # Stopped once the limit (1 s) and the grace (1 s) have passed.
  after=$(echo "$entry" | sed -n 's/.*still running after \([0-9.]*\) s.*/\1/p')
  awk -v t="$after" 'BEGIN { exit !(t >= 2 && t < 3) }' || fail "stopped after '$after' s"
fi

if [ "$failed" != 0 ]; then
  echo "--- stdout"; cat stdout
  echo "--- stderr"; cat stderr
  echo "--- log.xml"; cat log.xml; echo
  echo "--- junit.xml"; cat junit.xml; echo
  exit 1
fi
echo "all checks passed"
