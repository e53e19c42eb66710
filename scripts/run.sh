#!/usr/bin/env bash
# Builds and starts the tool. With no serial adapter attached (no /dev/ttyUSB*, /dev/ttyACM* and no
# links of your own in the port directory) it first starts a simulated KT70 linked as COM1 in a private
# port directory, with its own remembered settings and its own folders for records, traffic logs and
# databases, and stops it when the tool exits.
# KT70_DEMO=1 always starts the simulator, KT70_DEMO=0 never does.
#   scripts/run.sh --ctl COMMAND [OPTIONS]   runs kt70ctl against a simulated module of its own, with
#                                            the demo's settings and folders (e.g. --ctl read)
set -euo pipefail
shopt -s nullglob
here=$(cd "$(dirname "$0")/.." && pwd)
# KT70_NO_BUILD=1 takes the build as it is (the docs' example test runs this script from a built tree).
[ "${KT70_NO_BUILD:-0}" = 1 ] || "$here/scripts/build.sh" >&2 # stdout is kt70ctl's with --ctl
build=${KT70_BUILD_DIR:-$here/build}

ctl=0
if [ "${1:-}" = --ctl ]; then
  ctl=1
  shift
fi

say() { echo "run.sh: $*" >&2; }

user_ports=${KT70_PORT_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/kt70tool/ports}
# A link whose device has gone is what a simulator that was killed leaves behind; kept, it would
# pass for an adapter and turn the demo off.
remove_stale_links() {
  local link
  for link in "$user_ports"/com*; do
    if [ -L "$link" ] && [ ! -e "$link" ]; then
      say "removed $link: it led to $(readlink "$link"), which no longer exists"
      rm -f "$link"
    fi
  done
}
# What counts as a module's line, one per line: adapters and the user's own links.
hardware() {
  local dev
  for dev in /dev/ttyUSB* /dev/ttyACM*; do printf '%s\n' "$dev"; done
  for dev in "$user_ports"/com*; do printf '%s -> %s\n' "$dev" "$(readlink -f "$dev")"; done
}

demo=${KT70_DEMO:-auto}
[ "$ctl" = 1 ] && demo=1
if [ "$demo" = auto ]; then
  remove_stale_links
  found=$(hardware)
  if [ -n "$found" ]; then
    say "no demo: the tool opens your ports ($(printf '%s' "$found" | paste -sd, - | sed 's/,/, /g'));" \
      "KT70_DEMO=1 starts it anyway"
    demo=0
  else
    demo=1
  fi
fi
if [ "$demo" != 1 ]; then
  exec "$build/app/kt70tool" "$@"
fi

ports=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$ports"
}
trap cleanup EXIT INT TERM

"$build/sim/kt70sim" --baud 9600 --link "$ports/com1" >"$ports/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
  grep -q "serving" "$ports/sim.out" 2>/dev/null && break
  sleep 0.1
done
[ "$ctl" = 1 ] || cat "$ports/sim.out"

# The demo remembers its own port and rate, starting at COM1 and 9600 bit/s like the simulator, and
# writes its records, traffic logs and databases to folders of its own.
demo_conf=${XDG_CONFIG_HOME:-$HOME/.config}/kt70tool-demo/kt70tool.conf
if [ ! -f "$demo_conf" ]; then
  mkdir -p "$(dirname "$demo_conf")"
  printf '[Config]\nComPort=0\nComNumber=1\nBaudrate=5\n' >"$demo_conf"
fi
demo_home=${XDG_DATA_HOME:-$HOME/.local/share}/kt70tool-demo
mkdir -p "$demo_home/records" "$demo_home/data"
export KT70_PORT_DIR=$ports KT70_SETTINGS_NAME=kt70tool-demo
export KT70_RECORD_DIR=$demo_home/records XDG_DATA_HOME=$demo_home/data

if [ "$ctl" = 1 ]; then
  set +e
  "$build/ctl/kt70ctl" "$@"
  rc=$?
  set -e
  exit $rc
fi

cat <<EOF
The demo keeps its records in $demo_home/records and its logs and databases in $demo_home/data.
kt70ctl reaches a simulated module of its own, with the demo's settings and folders:
  scripts/run.sh --ctl read          (also: --ctl ports, --ctl detect, --ctl monitor --count 3)
To reach this window's module instead, close the port in the window ("关闭 / Close"), then in another
terminal:
  KT70_PORT_DIR=$ports KT70_SETTINGS_NAME=kt70tool-demo $build/ctl/kt70ctl read
EOF
"$build/app/kt70tool" "$@"
