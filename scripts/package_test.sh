#!/usr/bin/env bash
# Builds the Debian package and an install tree the way a user would get them
# (`make package`, `make install PREFIX=...`) and checks that each holds both
# programs and both manual pages with the project version, and that the
# engine run from there answers `uci`.
#
# usage: scripts/package_test.sh        (BUILD=dir picks the build directory)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD="${BUILD:-build}"
version="$(sed -n 's/^project(zorvek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "package_test: no project version in CMakeLists.txt" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
skipped=0

fail() {
  echo "package_test: FAIL: $*" >&2
  echo "package_test: $passed passed, 1 failed" >&2
  exit 1
}

# ROOT holds bin/ and share/man/man6/, as under an install prefix.
check_tree() {
  local root="$1" what="$2" f out
  for f in bin/zorvek bin/zorvek-tool; do
    [ -x "$root/$f" ] || fail "$what: $f missing or not executable"
  done
  for f in share/man/man6/zorvek.6 share/man/man6/zorvek-tool.6; do
    [ -s "$root/$f" ] || fail "$what: $f missing"
    grep -q '@PROJECT_VERSION@' "$root/$f" && fail "$what: $f still has the version placeholder"
    grep -q "Zorvek $version" "$root/$f" || fail "$what: $f does not name version $version"
    if command -v groff >/dev/null; then
      out="$(groff -man -Tutf8 -ww -z "$root/$f" 2>&1)"
      [ -z "$out" ] || fail "$what: $f has roff warnings: $out"
    fi
  done
  out="$(printf 'uci\nquit\n' | "$root/bin/zorvek")" || fail "$what: engine exited with status $?"
  grep -qx 'uciok' <<<"$out" || fail "$what: engine did not answer uciok"
  out="$("$root/bin/zorvek-tool" --version)" || fail "$what: zorvek-tool --version failed"
  [ "$out" = "zorvek-tool $version" ] || fail "$what: zorvek-tool --version printed '$out'"
  echo "package_test: $what: ok"
  passed=$((passed + 1))
}

if command -v dpkg-deb >/dev/null; then
  make package BUILD="$BUILD"
  deb="$BUILD/zorvek_${version}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || fail "make package did not write $deb"
  # Captured first: grep -q leaving a pipe early would fail the writer
  # under pipefail.
  info="$(dpkg-deb -I "$deb")"
  contents="$(dpkg-deb -c "$deb")"
  for field in "Package: zorvek" "Version: $version" "Maintainer: Zorvek developers" "Section: games"; do
    grep -q "^ $field\$" <<<"$info" || fail "$deb: control lacks '$field'"
  done
  grep -q 'zorvek_tests' <<<"$contents" && fail "$deb: holds the test binary"
  dpkg-deb -x "$deb" "$work/deb"
  check_tree "$work/deb/usr" "package $(basename "$deb")"
else
  echo "package_test: dpkg-deb missing, package check skipped"
  skipped=1
fi

make install BUILD="$BUILD" PREFIX="$work/prefix"
check_tree "$work/prefix" "make install"

if [ "$skipped" -gt 0 ]; then
  echo "package_test: $passed passed, 0 failed, $skipped skipped"
else
  echo "package_test: $passed passed, 0 failed"
fi
