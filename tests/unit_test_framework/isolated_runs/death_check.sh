#!/usr/bin/env bash
# Runs the death module in its process and isolated (QUILL_TEST_JOBS=2):
# the suite "passing" passes (its warn_form case with a warning), every case
# of "failing" fails with the text below, the REQUIRE form stops its case;
# both runs tell the same in the HRF log, the same verdicts in JUnit.
#
#   death_check.sh READERS -- COMMAND...
# DEATH_ABORTED says how an abort ends a process on this platform.
# shellcheck source-path=SCRIPTDIR source=check_start.sh
source "$(dirname "$0")/check_start.sh"
aborted=${DEATH_ABORTED:-died by SIGABRT (aborted)}

# case | level | what its failure says
expected=(
  "exit_zero|error|check std::exit(0) dies has failed. exited with code 0; its standard error was empty"
  "returns|error|check (void)0 dies has failed. did not die: the statement returned; its standard error was empty"
  "throws|error|check throw std::runtime_error(\"nope\") dies has failed. did not die: the statement threw an exception: nope; its standard error was empty"
  "text_not_matched|error|check say_and_abort(\"other\") dies has failed. $aborted but its standard error did not contain \"goodbye\"; its standard error:"
  "other_code|error|check std::exit(5) exits with code 4 has failed. exited with code 5; its standard error was empty"
  "require_form|fatal error|critical check (void)0 dies has failed. did not die: the statement returned; its standard error was empty")

for way in inprocess isolated; do
  rm -rf $way
  mkdir $way
  if [ $way = isolated ]; then export QUILL_TEST_JOBS=2; fi
  (cd $way && "$@" --logger=HRF,warning:JUNIT,,junit.xml >stdout 2>stderr; echo $? >code)
  unset QUILL_TEST_JOBS
  # The log on lines without CR and without the file's path.
  tr -d '\r' <$way/stdout | sed -E 's#^[^ ]*death_module\.cpp\(([0-9]+)\)#death_module.cpp(\1)#' >$way/log
  code=$(cat $way/code)
  [ "$code" = 201 ] || fail "$way: exit code $code instead of 201"
  xmllint --noout $way/junit.xml || fail "$way: junit.xml is not well formed"
  verdicts=$(node "$here/../run_end/junit_cases.mjs" "$readers" $way/junit.xml 2>&1) ||
    fail "$way: junit2json: $verdicts"
  passing=$(grep -c '^passing::.* passed$' <<<"$verdicts")
  [ "$passing" = 7 ] || fail "$way: $passing cases of 'passing' passed instead of 7"
  [ "$(grep -c '^failing::.* failure$' <<<"$verdicts")" = 6 ] || fail "$way: not all of 'failing' failed"
  # Of the suite "passing", only the WARN form says something: a warning.
  said=$(grep 'in "passing/' $way/log)
  [ "$said" = 'death_module.cpp(76): warning: in "passing/warn_form": condition (void)0 dies is not satisfied. did not die: the statement returned; its standard error was empty' ] ||
    fail "$way: the suite 'passing' says: $said"
  for entry in "${expected[@]}"; do
    IFS='|' read -r c level text <<<"$entry"
    line="$level: in \"failing/$c\": $text"
    grep -qF -- "$line" $way/log || fail "$way: failing/$c does not say: $line"
  done
  grep -qx "other" $way/log || fail "$way: the statement's standard error is not told"
  ! grep -q "after the REQUIRE form" $way/log || fail "$way: the REQUIRE form did not stop its case"
  [ -e $way/death.side ] || fail "$way: the statement's file is not there"
done
cmp -s inprocess/log isolated/log || {
  fail "the isolated run logs otherwise than the in-process run"
  diff inprocess/log isolated/log
}

if [ "$failed" != 0 ]; then
  echo "--- inprocess/log"
  cat inprocess/log
  exit 1
fi
echo "all checks passed"
