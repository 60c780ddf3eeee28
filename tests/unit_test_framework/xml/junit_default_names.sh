#!/usr/bin/env bash
# Runs a module with a JUnit logger and no file name many times at once, as
# ctest -j does with one run per case, in an empty directory: every run gets
# a file of its own, well formed, and none is overwritten. Then with the
# plain name and the first hundred numbered ones taken: the next number.
#
#   junit_default_names.sh COMMAND...
set -u
failed=0
fail() {
  echo "CHECK FAILED: $*"
  failed=1
}

runs=8
rm -f xml_log_checks*.xml
for ((i = 0; i < runs; i++)); do
  "$@" --logger=JUNIT --run_test=outcomes/passes --report_level=no >/dev/null 2>&1 &
done
wait
files=(xml_log_checks*.xml)
[ "${#files[@]}" = "$runs" ] || fail "$runs runs left ${#files[@]} files: ${files[*]}"
for f in "${files[@]}"; do
  xmllint --noout "$f" 2>/dev/null || fail "$f is not well formed"
  grep -q 'name="passes"' "$f" || fail "$f does not hold the run's case"
done

rm -f xml_log_checks*.xml
echo taken >xml_log_checks.xml
for ((i = 0; i < 100; i++)); do echo taken >"xml_log_checks_$i.xml"; done
"$@" --logger=JUNIT --run_test=outcomes/passes --report_level=no >/dev/null 2>&1
xmllint --noout xml_log_checks_100.xml 2>/dev/null || fail "xml_log_checks_100.xml was not written"
for f in xml_log_checks.xml xml_log_checks_*.xml; do
  [ "$f" = xml_log_checks_100.xml ] || [ "$(cat "$f")" = taken ] || fail "$f was overwritten"
done
rm -f xml_log_checks*.xml

[ "$failed" = 0 ] || exit 1
echo "all checks passed"
