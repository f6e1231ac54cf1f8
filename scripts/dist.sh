#!/usr/bin/env bash
# The release archives, from three finished builds: the two programs
# (stripped), README.md, LICENSE and the manual pages as text, in
#   zorvek-VERSION-linux-x86-64.tar.gz, zorvek-VERSION-linux-arm64.tar.gz,
#   zorvek-VERSION-windows-x86-64.zip
# and SHA256SUMS beside them. The version is the project's (CMakeLists.txt).
# The same commit gives the same bytes wherever it is built: file times are
# the commit's (SOURCE_DATE_EPOCH), owners, modes and order are fixed, and
# neither gzip nor zip stores names, times or owners of their own.
#
# usage: scripts/dist.sh LINUX_BUILD WINDOWS_BUILD ARM64_BUILD OUT
#   (make dist builds the three and runs this)
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 LINUX_BUILD WINDOWS_BUILD ARM64_BUILD OUT" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
linux=$1 windows=$2 arm=$3 out=$4

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $linux/CMakeCache.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || {
    echo "no commit to take the archive times from; set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/zorvek-*.tar.gz "$out"/zorvek-*.zip "$out/SHA256SUMS"

# One folder of an archive: the programs of a build, stripped, and the
# documents.
stage_folder() {
  local name="$1" build="$2" strip="$3" suffix="$4" program page
  local dir="$stage/$name"
  mkdir -p "$dir"
  chmod 0755 "$dir"
  for program in zorvek zorvek-tool; do
    "$strip" -o "$dir/$program$suffix" "$build/$program$suffix"
    chmod 0755 "$dir/$program$suffix"
  done
  cp "$root/README.md" "$root/LICENSE" "$dir/"
  for page in zorvek.6 zorvek-tool.6; do
    groff -man -Tascii -P-cbou "$linux/man/$page" >"$dir/$page.txt"
  done
  chmod 0644 "$dir/README.md" "$dir/LICENSE" "$dir"/*.txt
  find "$dir" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

pack_tar() {
  local name="$1"
  tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    --format=ustar -cf - "$name" | gzip -9n >"$out/$name.tar.gz"
}

pack_zip() {
  local name="$1"
  # zip -X: no owners or extra time fields; the entries in name order.
  (cd "$stage" && find "$name" | sort | zip -X -9 -q "$out/$name.zip" -@)
}

name=zorvek-$version-linux-x86-64
stage_folder "$name" "$linux" strip ""
pack_tar "$name"
name=zorvek-$version-linux-arm64
stage_folder "$name" "$arm" aarch64-linux-gnu-strip ""
pack_tar "$name"
name=zorvek-$version-windows-x86-64
stage_folder "$name" "$windows" x86_64-w64-mingw32-strip .exe
pack_zip "$name"

(cd "$out" && sha256sum zorvek-"$version"-*.tar.gz zorvek-"$version"-*.zip >SHA256SUMS)
(cd "$out" && ls -l zorvek-"$version"-* SHA256SUMS | awk '{ printf "%10d  %s\n", $5, $9 }')
