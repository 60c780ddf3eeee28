#!/bin/sh
# Makes the test prefix before a test run and keeps one wineserver up for the
# whole run; stops it after.
#
#   wine-test-server.sh start <prefix> <wine-run>
#   wine-test-server.sh stop <prefix>
#
# Wine's own server exits a few seconds after its last client; a test that
# starts just then finds the socket closing under it ("recvmsg: Connection
# reset by peer") and fails before it runs. A persistent server, started
# before any test, has no such moment. It outlasts stretches without a Windows
# program (package builds) and exits ten minutes after its last client if the
# run's stop never comes.
set -u
action=$1
WINEPREFIX=$2
export WINEPREFIX
case ${action} in
start)
  mkdir -p "${WINEPREFIX}"
  # The server and the prefix's system processes run on in the background, so
  # they must not hold this test's output open: ctest would wait for them.
  # A server still up from a build step keeps its short timeout and refuses
  # the option: wait for it to go, then start ours.
  started=0
  for _ in 1 2 3; do
    if wineserver -p600 </dev/null >/dev/null 2>&1; then started=1; break; fi
    wineserver -w
  done
  if [ ${started} = 0 ]; then
    echo "wine-test-server.sh: could not start a persistent wineserver" >&2
    exit 1
  fi
  log="${WINEPREFIX}/wineboot.log"
  if ! "$3" wineboot --init </dev/null >"${log}" 2>&1; then
    cat "${log}"
    exit 1
  fi
  ;;
stop)
  # No server left is as good as one stopped.
  wineserver -k 2>/dev/null || true
  ;;
*)
  echo "usage: wine-test-server.sh start <prefix> <wine-run> | stop <prefix>" >&2
  exit 2
  ;;
esac
