#!/usr/bin/env bash
# Builds and starts the tool. With no serial adapter attached (no /dev/ttyUSB*, /dev/ttyACM* and no
# links of your own in the port directory) it first starts a simulated KT70 linked as COM1 in a private
# port directory, with its own remembered settings, and stops it when the tool exits.
# KT70_DEMO=1 always starts the simulator, KT70_DEMO=0 never does.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
build=${KT70_BUILD_DIR:-$here/build}

user_ports=${KT70_PORT_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/kt70tool/ports}
has_hardware() {
  compgen -G "/dev/ttyUSB*" >/dev/null || compgen -G "/dev/ttyACM*" >/dev/null ||
    compgen -G "$user_ports/com*" >/dev/null
}

demo=${KT70_DEMO:-auto}
if [ "$demo" = auto ]; then
  if has_hardware; then demo=0; else demo=1; fi
fi
if [ "$demo" != 1 ]; then
  exec "$build/app/kt70tool" "$@"
fi

ports=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$ports"
}
trap cleanup EXIT INT TERM

"$build/sim/kt70sim" --baud 9600 --link "$ports/com1" >"$ports/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
  grep -q "serving" "$ports/sim.out" 2>/dev/null && break
  sleep 0.1
done
cat "$ports/sim.out"

# The demo remembers its own port and rate, starting at COM1 and 9600 bit/s like the simulator.
demo_conf=${XDG_CONFIG_HOME:-$HOME/.config}/kt70tool-demo/kt70tool.conf
if [ ! -f "$demo_conf" ]; then
  mkdir -p "$(dirname "$demo_conf")"
  printf '[Config]\nComPort=0\nBaudrate=5\n' >"$demo_conf"
fi

KT70_PORT_DIR=$ports KT70_SETTINGS_NAME=kt70tool-demo "$build/app/kt70tool" "$@"
