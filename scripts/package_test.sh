#!/usr/bin/env bash
# Builds the Debian package and an install tree the way a user would get them
# (`make package`, `make install PREFIX=...`) and checks that each holds both
# programs and both manual pages with the project version, and that the
# engine run from there answers `uci`. Where lintian is installed the package
# must pass it with no error and no warning. Run as root, it also installs
# the package, runs /usr/games/zorvek and removes the package again (unless
# a zorvek package was installed before, or ZORVEK_PACKAGE_INSTALL=0).
#
# usage: scripts/package_test.sh
#   BUILD          the build directory `make install` uses (default build)
#   PACKAGE_BUILD  the build directory `make package` uses (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD="${BUILD:-build}"
PACKAGE_BUILD="${PACKAGE_BUILD:-build-package}"
version="$(sed -n 's/^project(zorvek VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "package_test: no project version in CMakeLists.txt" >&2; exit 1; }

work="$(mktemp -d)"
installed_here=0
cleanup() {
  if [ "$installed_here" = 1 ]; then
    dpkg --purge zorvek >/dev/null || echo "package_test: could not remove the zorvek package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
passed=0
skipped=0

fail() {
  echo "package_test: FAIL: $*" >&2
  echo "package_test: $passed passed, 1 failed" >&2
  exit 1
}

# The installed engine answers uci and the companion names the version.
check_programs() {
  local engine="$1" tool="$2" what="$3" out
  out="$(printf 'uci\nquit\n' | "$engine")" || fail "$what: $engine exited with status $?"
  grep -qx 'uciok' <<<"$out" || fail "$what: $engine did not answer uciok"
  out="$("$tool" --version)" || fail "$what: $tool --version failed"
  [ "$out" = "zorvek-tool $version" ] || fail "$what: $tool --version printed '$out'"
}

# ROOT is an install prefix: the programs in ROOT/BINDIR, the manual pages
# in ROOT/share/man/man6 with the name suffix PAGE (.gz when compressed).
check_tree() {
  local root="$1" bindir="$2" page="$3" what="$4" f text out
  for f in "$bindir/zorvek" "$bindir/zorvek-tool"; do
    [ -x "$root/$f" ] || fail "$what: $f missing or not executable"
  done
  for f in share/man/man6/zorvek.6 share/man/man6/zorvek-tool.6; do
    [ -s "$root/$f$page" ] || fail "$what: $f$page missing"
    if [ "$page" = .gz ]; then
      text="$(gzip -dc "$root/$f$page")" || fail "$what: $f$page is not gzip data"
    else
      text="$(cat "$root/$f")"
    fi
    grep -q '@PROJECT_VERSION@' <<<"$text" && fail "$what: $f still has the version placeholder"
    grep -q "Zorvek $version" <<<"$text" || fail "$what: $f does not name version $version"
    if command -v groff >/dev/null; then
      out="$(groff -man -Tutf8 -ww -z <<<"$text" 2>&1)"
      [ -z "$out" ] || fail "$what: $f has roff warnings: $out"
    fi
  done
  check_programs "$root/$bindir/zorvek" "$root/$bindir/zorvek-tool" "$what"
  echo "package_test: $what: ok"
  passed=$((passed + 1))
}

if command -v dpkg-deb >/dev/null; then
  make package PACKAGE_BUILD="$PACKAGE_BUILD"
  deb="$PACKAGE_BUILD/zorvek_${version}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || fail "make package did not write $deb"
  # Captured first: grep -q leaving a pipe early would fail the writer
  # under pipefail.
  info="$(dpkg-deb -I "$deb")"
  contents="$(dpkg-deb -c "$deb")"
  for field in "Package: zorvek" "Version: $version" "Section: games"; do
    grep -q "^ $field\$" <<<"$info" || fail "$deb: control lacks '$field'"
  done
  grep -Eq '^ Maintainer: [^<]+ <[^@ ]+@[^> ]+>$' <<<"$info" || fail "$deb: Maintainer has no e-mail address"
  grep -q '^ Depends: .*libc6' <<<"$info" || fail "$deb: no Depends on the C library (not linked dynamically?)"
  grep -q 'zorvek_tests' <<<"$contents" && fail "$deb: holds the test binary"
  grep -q ' \./usr/bin/' <<<"$contents" && fail "$deb: has programs in /usr/bin, not /usr/games"
  dpkg-deb -x "$deb" "$work/deb"
  doc="$work/deb/usr/share/doc/zorvek"
  grep -q '^License: GPL-3+$' "$doc/copyright" 2>/dev/null || fail "$deb: no GPL-3+ copyright file"
  first="$(gzip -dc "$doc/changelog.gz" | sed -n 1p)" || fail "$deb: no changelog.gz"
  [[ "$first" == "zorvek ($version) "* ]] || fail "$deb: the changelog starts '$first', not version $version"
  check_tree "$work/deb/usr" games .gz "package $(basename "$deb")"

  if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings on $deb"
    echo "package_test: lintian: ok"
    passed=$((passed + 1))
  else
    echo "package_test: lintian missing, its check skipped (apt-get install lintian)"
    skipped=$((skipped + 1))
  fi

  if [ "$(id -u)" != 0 ] || [ "${ZORVEK_PACKAGE_INSTALL:-1}" = 0 ]; then
    echo "package_test: installing the package needs root; skipped"
    skipped=$((skipped + 1))
  elif dpkg-query -W zorvek >/dev/null 2>&1; then
    echo "package_test: a zorvek package is installed already; the install check is skipped"
    skipped=$((skipped + 1))
  else
    installed_here=1
    dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb failed"
    check_programs /usr/games/zorvek /usr/games/zorvek-tool "installed package"
    dpkg --purge zorvek >/dev/null || fail "dpkg --purge zorvek failed"
    installed_here=0
    [ ! -e /usr/games/zorvek ] || fail "/usr/games/zorvek is left after removing the package"
    echo "package_test: installed package: ok"
    passed=$((passed + 1))
  fi
else
  echo "package_test: dpkg-deb missing, package check skipped"
  skipped=$((skipped + 1))
fi

make install BUILD="$BUILD" PREFIX="$work/prefix"
check_tree "$work/prefix" bin "" "make install"

if [ "$skipped" -gt 0 ]; then
  echo "package_test: $passed passed, 0 failed, $skipped skipped"
else
  echo "package_test: $passed passed, 0 failed"
fi
