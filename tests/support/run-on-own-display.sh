#!/usr/bin/env bash
# Runs one window test on a virtual display of its own, so window tests run side by side and none
# sees another's windows. Xvfb picks a free display number itself (-displayfd) and says which
# once it takes connections, so parallel starts never race for a number. The outer DISPLAY, if
# any, is never used.
set -uo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "run-on-own-display: Xvfb is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

# The screen: 1280 x 1024 at 24 bits unless a test asks for another (a small screen, say).
screen=${TACTILO_TEST_DISPLAY_SCREEN:-1280x1024x24}
if ! [[ "$screen" =~ ^[0-9]+x[0-9]+x[0-9]+$ ]]; then
  echo "run-on-own-display: TACTILO_TEST_DISPLAY_SCREEN must be WIDTHxHEIGHTxDEPTH, not '$screen'" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tactilo-display.XXXXXX") || exit 1
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

mkfifo "$work/displayfd"
# -noreset: a server resets when its last client goes and refuses connections meanwhile, and a
# test may start programs one after another. The server is killed with this script, too, should
# the script itself be killed (a timeout) before it can stop it.
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
  3>"$work/displayfd" </dev/null >"$work/xvfb.log" 2>&1 &
server=$!
number=""
read -r -t 60 number <"$work/displayfd"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "run-on-own-display: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

export DISPLAY=":$number"
unset WAYLAND_DISPLAY
"$@"
status=$?
exit "$status"
