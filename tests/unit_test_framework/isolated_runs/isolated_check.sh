#!/usr/bin/env bash
# Runs the outcomes module case by case in its own process (in-process runs,
# each leaving its documents in inprocess/<case>), then whole in child
# processes with QUILL_TEST_JOBS=1 and 4, and checks that the isolated run
# tells each case as its own in-process run did:
#  - every document well formed (xmllint);
#  - each case's <testcase> (JUnit), <TestCase> (XML log and XML report)
#    equal to the in-process one, after the normalisations below;
#  - the suite totals equal the sums over the in-process runs;
#  - exit code 201 (a check failed, the run went on), 0 for a passing case;
#  - jobs 1 and 4: the same documents and the same HRF output;
#  - the cases' own output only in the JUnit document;
#  - the npm readers read the same verdicts;
#  - with XML_OUTPUT_FILE, one document, the one of the JUNIT logger.
#
#   isolated_check.sh READERS -- COMMAND...
# shellcheck source-path=SCRIPTDIR source=check_start.sh
source "$(dirname "$0")/check_start.sh"

# shellcheck disable=SC2054 # the commas are the parameter's own
loggers=(--logger=XML,all,log.xml:JUNIT,,junit.xml:HRF,message --report_format=XML
  --report_level=detailed --report_sink=report.xml)

# Runs the module in the folder $1 with the rest as arguments; its exit code
# goes to $1/code, its streams to $1/stdout and $1/stderr.
run_in() {
  local dir=$1
  shift
  rm -rf "$dir"
  mkdir -p "$dir"
  # (the shell's word on a process killed by a signal is not wanted)
  (cd "$dir" && { "$@" >stdout 2>stderr; } 2>/dev/null; echo $? >code)
}

well_formed() {
  local doc
  for doc in "$@"; do
    if ! [ -s "$doc" ]; then
      fail "$doc was not written"
    elif ! msg=$(xmllint --noout "$doc" 2>&1); then
      fail "$doc is not well formed: $msg"
    fi
  done
}

# Times differ from run to run (a hang's, measured, too).
times_out() {
  sed -E -e 's/ time="[^"]*"/ time="-"/g' \
    -e 's#<TestingTime>[0-9]+</TestingTime>#<TestingTime>-</TestingTime>#g' \
    -e 's/testing time: [0-9]+(us|ms)/testing time: -/' -e 's/still running after [0-9.]+ s/still running after - s/'
}

# A case's element of a document ($1: element, $2: case, $3: document), one
# line per line of text, normalised:
element_of() {
  xmllint --xpath "//$1[@name='$2']" "$3" 2>/dev/null |
    times_out |
    # the parent stops a hung case's child, not the run;
    sed -e 's/; its process is stopped/; the run is stopped/' |
    # the in-process run, ending with the dying case, says so in the log;
    # the isolated one goes on (for a fault caught in the case it says so too);
    sed -E -e 's#<Message [^>]*><!\[CDATA\[Test is aborted\]\]></Message>##g' |
    # the case's own output goes to its <system-out> and <system-err> when
    # isolated, to the process's streams when not: the sections on lines of
    # their own, the lines the in-process run printed dropped, and sections
    # left empty dropped.
    sed -e 's/<!\[CDATA\[/&\n/g' -e 's/\]\]>/\n&/g' |
    awk -v printed="$4" '
      BEGIN { while ((getline line < printed) > 0) seen[line] = 1 }
      /<system-(out|err)><!\[CDATA\[$/ { section = 1; print; next }
      section && /^\]\]><\/system-(out|err)>/ { section = 0; print; next }
      section && ($0 in seen) { next }
      { print }' |
    sed -z -E 's#<system-(out|err)><!\[CDATA\[\n\n\]\]></system-(out|err)>\n?##g'
}

all_cases=$("$@" --list_content 2>&1 | tr -d '\r' | sed -n 's/^\([a-z_]*\)\*$/\1/p')
[ -n "$all_cases" ] || { echo "CHECK FAILED: the module lists no case"; exit 1; }

# The in-process runs, one per case.
for c in $all_cases; do
  run_in "inprocess/$c" "$@" --run_test="$c" "${loggers[@]}"
  well_formed inprocess/$c/{log,junit,report}.xml
  cat inprocess/$c/stdout inprocess/$c/stderr | tr -d '\r' >inprocess/$c/printed
done

# The isolated runs, whole.
for jobs in 1 4; do
  QUILL_TEST_JOBS=$jobs run_in "jobs$jobs" "$@" "${loggers[@]}"
  well_formed jobs$jobs/{log,junit,report}.xml
  code=$(cat jobs$jobs/code)
  [ "$code" = 201 ] || fail "jobs $jobs: exit code $code instead of 201"
  # The cases' output only in the JUnit document.
  ! grep -q "to standard" jobs$jobs/stdout jobs$jobs/stderr ||
    fail "jobs $jobs: a case's output on the module's streams"
  # The run goes on past the dying cases: only the fault the case caught
  # aborts it, as in its own process.
  [ "$(grep -c "Test is aborted" jobs$jobs/stdout)" = 1 ] ||
    fail "jobs $jobs: not one 'Test is aborted' line"
  for c in $all_cases; do
    for e in junit.xml:testcase log.xml:TestCase report.xml:TestCase; do
      doc=${e%%:*} tag=${e#*:}
      expected=$(element_of "$tag" "$c" "inprocess/$c/$doc" "inprocess/$c/printed")
      got=$(element_of "$tag" "$c" "jobs$jobs/$doc" "inprocess/$c/printed")
      [ -n "$expected" ] || fail "$c: no $tag in its in-process $doc"
      if [ "$expected" != "$got" ]; then
        fail "jobs $jobs: $c is told otherwise in $doc than in its in-process run"
        diff <(echo "$expected") <(echo "$got")
      fi
    done
  done
  # The suite totals: the sums over the in-process runs, each of which
  # counts the cases it did not run as skipped.
  n=$(echo $all_cases | wc -w)
  for attribute in tests skipped errors failures; do
    sum=0
    for c in $all_cases; do
      sum=$((sum + $(xmllint --xpath "string(/testsuite/@$attribute)" inprocess/$c/junit.xml)))
    done
    case $attribute in
    tests) sum=$((sum / n)) ;;
    skipped) sum=$((sum - n * (n - 1))) ;;
    esac
    total=$(xmllint --xpath "string(/testsuite/@$attribute)" jobs$jobs/junit.xml)
    [ "$total" = "$sum" ] || fail "jobs $jobs: $attribute=$total, the in-process runs sum to $sum"
  done
  for attribute in assertions_passed assertions_failed test_cases_passed test_cases_failed \
    test_cases_aborted test_cases_timed_out; do
    sum=0
    for c in $all_cases; do
      sum=$((sum + $(xmllint --xpath "string(/TestResult/TestSuite/@$attribute)" inprocess/$c/report.xml)))
    done
    total=$(xmllint --xpath "string(/TestResult/TestSuite/@$attribute)" jobs$jobs/report.xml)
    [ "$total" = "$sum" ] || fail "jobs $jobs: report $attribute=$total, the in-process runs sum to $sum"
  done
  # As CI servers read it.
  verdicts=$(node "$here/../run_end/junit_cases.mjs" "$readers" jobs$jobs/junit.xml 2>&1) ||
    fail "junit2json: $verdicts"
  node "$here/../xml/junit_readers.mjs" "$readers" jobs$jobs/junit.xml >/dev/null ||
    fail "jobs $jobs: the JUnit readers disagree"
  for c in $all_cases; do
    alone=$(node "$here/../run_end/junit_cases.mjs" "$readers" inprocess/$c/junit.xml | grep "^::$c ")
    echo "$verdicts" | grep -qx "$alone" || fail "jobs $jobs: junit2json does not read '$alone'"
  done
done
echo "JUnit verdicts:"
echo "$verdicts"

# One child or four: the same documents and the same HRF output.
for f in junit.xml log.xml report.xml stdout stderr; do
  cmp -s <(times_out <jobs1/$f) <(times_out <jobs4/$f) || {
    fail "jobs 1 and 4 differ in $f"
    diff <(times_out <jobs1/$f) <(times_out <jobs4/$f)
  }
done

# A passing case alone, isolated: exit code 0 as in its own process.
QUILL_TEST_ISOLATE=1 run_in alone "$@" --run_test=passes
[ "$(cat alone/code)" = "$(cat inprocess/passes/code)" ] ||
  fail "a passing case isolated: exit code $(cat alone/code)"

# The document a test runner asks for: written by the parent alone, once.
QUILL_TEST_JOBS=4 XML_OUTPUT_FILE=runner.xml run_in runner "$@" --logger=HRF,message
well_formed runner/runner.xml
[ "$(grep -c '<?xml' runner/runner.xml)" = 1 ] || fail "runner.xml holds more than one document"
cmp -s <(times_out <runner/runner.xml) <(times_out <jobs4/junit.xml) ||
  fail "runner.xml is not the document of the JUNIT logger"

if [ "$failed" != 0 ]; then
  echo "--- jobs4/stdout"
  cat jobs4/stdout
  echo "--- jobs4/junit.xml"
  cat jobs4/junit.xml
  exit 1
fi
echo "all checks passed"
