#!/usr/bin/env bash
# kt70ctl's bash completion against the kt70ctl just built: commands, a command's options (also after
# line options before it), parameter names, option values.
# Usage: completion_test.sh COMPLETION_FILE KT70CTL_DIR
completion=$1
PATH="$2:$PATH"
# shellcheck source=/dev/null
source "$completion"

fail=0
expect() { # expect "EXPECTED WORDS" WORD... (the last word is the one being completed)
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _kt70ctl
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort -u | paste -sd' ' -)
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$*' completes to '$got', expected '$expected'"
    fail=1
  fi
}

expect "read" kt70ctl re
expect "calibrate chamber" kt70ctl c
expect "--port" kt70ctl read --po
expect "--stations --stop" kt70ctl scan --st
expect "--raw-values" kt70ctl --port COM1 read --ra
expect "ch1 ch1-fine" kt70ctl read ch1
expect "offset1= offset2=" kt70ctl write offs
expect "module-temp" kt70ctl monitor mod
expect "" kt70ctl monitor b
expect "even" kt70ctl read --parity e
expect "capture clear" kt70ctl calibrate c
expect "show" kt70ctl log ""
[ "$fail" = 0 ] && echo "completion: all cases pass"
exit $fail
