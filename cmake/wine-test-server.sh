#!/bin/sh
# Makes the Wine prefix before a test run and keeps one wineserver up for
# the whole run; stops it after (the tests quill_setup_wine adds).
#
#   wine-test-server.sh start <prefix> <wine-run> [<state file>]
#   wine-test-server.sh stop <prefix> [<state file>]
#
# Wine's own server exits a few seconds after its last client; a test that
# starts just then finds the socket closing under it ("recvmsg: Connection
# reset by peer") and fails before it runs, and every program pays Wine's
# start-up again. A persistent server, started before any test, has neither.
# It outlasts stretches without a Windows program (package builds) and exits
# ten minutes after its last client if the run's stop never comes.
#
# A run whose prefix already has a persistent server (a ctest run inside
# another one's test, sharing its prefix) uses it and leaves it up: only the
# run that started a server stops it. The state file (default
# <prefix>/quill-server-owner) records whether this run started one.
set -u
action=$1
WINEPREFIX=$2
export WINEPREFIX
marker="${WINEPREFIX}/quill-persistent-server"
case ${action} in
start)
  state=${4:-${WINEPREFIX}/quill-server-owner}
  mkdir -p "${WINEPREFIX}"
  rm -f "${state}"
  # The server and the prefix's system processes run on in the background, so
  # they must not hold this test's output open: ctest would wait for them.
  # A server still up from a build step keeps its short timeout and refuses
  # the option: wait for it to go, then start ours.
  started=0
  for _ in 1 2 3; do
    if wineserver -p600 </dev/null >/dev/null 2>&1; then started=1; break; fi
    if [ -e "${marker}" ]; then started=2; break; fi
    wineserver -w
  done
  case ${started} in
  0)
    echo "wine-test-server.sh: could not start a persistent wineserver" >&2
    exit 1
    ;;
  1)
    : >"${marker}"
    echo "owner" >"${state}"
    ;;
  2) echo "wine-test-server.sh: using the persistent wineserver already up for ${WINEPREFIX}" ;;
  esac
  log="${WINEPREFIX}/wineboot.log"
  if ! "$3" wineboot --init </dev/null >"${log}" 2>&1; then
    cat "${log}"
    exit 1
  fi
  ;;
stop)
  state=${3:-${WINEPREFIX}/quill-server-owner}
  if [ -e "${state}" ]; then
    rm -f "${state}" "${marker}"
    # No server left is as good as one stopped.
    wineserver -k 2>/dev/null || true
  fi
  ;;
*)
  echo "usage: wine-test-server.sh start <prefix> <wine-run> [<state file>] | stop <prefix> [<state file>]" >&2
  exit 2
  ;;
esac
