#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it into a throwaway root, runs every program's
# --version and --help from there, and has lintian check the package (errors fail, warnings are shown).
# Usage: scripts/package-check.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${KT70_BUILD_DIR:-$here/build}}
export QT_QPA_PLATFORM=offscreen

log=$(mktemp)
if ! cmake --build "$build" --target package >"$log" 2>&1; then
  cat "$log" >&2; rm -f "$log"; exit 1
fi
rm -f "$log"
version=$(sed -n 's/^project(kt70tool VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
deb="$build/kt70tool_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package-check: $deb was not built" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "package-check: package version is not $version" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q "libqt6sql6-sqlite" ||
  { echo "package-check: the package does not pull in the SQLite driver the unit records need" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q "libmosquitto1" ||
  { echo "package-check: the package does not pull in libmosquitto, which MQTT publishing opens" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

fail=0
for prog in kt70tool kt70sim kt70ctl; do
  exe="$root/usr/bin/$prog"
  if [ ! -x "$exe" ]; then
    # kt70ctl joins the package where it is built.
    [ "$prog" = kt70ctl ] && continue
    echo "package-check: $prog is not in the package" >&2; fail=1; continue
  fi
  out=$("$exe" --version) || { echo "package-check: $prog --version failed" >&2; fail=1; }
  case "$out" in
    *"$version"*) ;;
    *) echo "package-check: $prog --version says \"$out\", the package is $version" >&2; fail=1 ;;
  esac
  help=$("$exe" --help) || { echo "package-check: $prog --help failed" >&2; fail=1; }
  wide=$(printf '%s\n' "$help" | awk 'length($0) > 80' | wc -l)
  if [ "$prog" != kt70tool ] && [ "$wide" -ne 0 ]; then
    echo "package-check: $prog --help has $wide lines wider than 80 columns" >&2; fail=1
  fi
  [ -f "$root/usr/share/man/man1/$prog.1.gz" ] || { echo "package-check: no manual page for $prog" >&2; fail=1; }
done
if [ -x "$root/usr/bin/kt70ctl" ] && [ ! -f "$root/usr/share/bash-completion/completions/kt70ctl" ]; then
  echo "package-check: no bash completion for kt70ctl" >&2; fail=1
fi
if objdump -h "$root/usr/bin/"* 2>/dev/null | grep -q '\.comment'; then
  echo "package-check: a program still carries a .comment section" >&2; fail=1
fi
# kt70ctl calibrate draws its certificate through a module it finds from its own folder.
if [ -x "$root/usr/bin/kt70ctl" ]; then
  loaded=$(LD_DEBUG=files "$root/usr/bin/kt70ctl" calibrate --help 2>&1 >/dev/null || true)
  case "$loaded" in
    *"file=$root/usr/lib/kt70tool/modules/kt70ctl-certificate.so"*) ;;
    *) echo "package-check: kt70ctl calibrate does not load its certificate module from the package" >&2; fail=1 ;;
  esac
fi
[ "$fail" -eq 0 ] || exit 1

echo "package-check: $(basename "$deb"), $(stat -c %s "$deb") bytes; lintian:"
set +e
report=$(lintian --fail-on error "$deb" 2>&1)
rc=$?
set -e
printf '%s\n' "${report:-(no tags)}" | sed 's/^/  /'
exit $rc
