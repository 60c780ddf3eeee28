#!/usr/bin/env bash
# Malformed isolation settings are setup errors: exit code 200, one line on
# standard error saying what is wrong, no case run.
#
#   settings_check.sh READERS -- COMMAND...
set -u
shift 2

failed=0
# settings | the line on standard error
cases=(
  "QUILL_TEST_JOBS=abc|Invalid QUILL_TEST_JOBS=abc: a number from 0 to 1024 is expected"
  "QUILL_TEST_JOBS=-1|Invalid QUILL_TEST_JOBS=-1: a number from 0 to 1024 is expected"
  "QUILL_TEST_RETRIES=2x|Invalid QUILL_TEST_RETRIES=2x: a number from 0 to 100 is expected"
  "QUILL_TEST_ISOLATE=maybe|Invalid QUILL_TEST_ISOLATE=maybe: 1 (or yes) or 0 (or no) is expected"
  "QUILL_TEST_ISOLATE=0 QUILL_TEST_JOBS=2|QUILL_TEST_JOBS runs cases in child processes, but QUILL_TEST_ISOLATE=0 asks for one process")
for entry in "${cases[@]}"; do
  IFS='|' read -r settings expected <<<"$entry"
  rm -f flaky.count
  # shellcheck disable=SC2086 # the settings are words
  env $settings "$@" --run_test=passes:flaky >stdout 2>stderr
  code=$?
  err=$(tr -d '\r' <stderr)
  echo "$settings: exit code $code: $err"
  if [ "$code" != 200 ]; then
    echo "CHECK FAILED: $settings: exit code $code instead of 200"
    failed=1
  fi
  if [ "$err" != "Test setup error: $expected" ]; then
    echo "CHECK FAILED: $settings: the message is not: Test setup error: $expected"
    failed=1
  fi
  if [ -e flaky.count ]; then
    echo "CHECK FAILED: $settings: a case ran"
    failed=1
  fi
done
exit $failed
