#!/usr/bin/env bash
# The Debian packages the project needs, in one list: the Makefile asks for
# the build set before it configures and the web sets before the browser
# build and its tests, .ci/run for the CI set (all of them).
#
# usage: scripts/deps.sh --check|--install|--list [build|web|web-test|cross|ci]
#   --check    exit 1 with the apt-get line to run if a package is missing
#   --install  as root, install what is missing with apt-get and go on; as
#              any other user, the same as --check
#   --list     print the packages of the set, one a line
# The set is build (configure, build, test) unless another is named: web for
# the browser build, web-test for its tests in Chromium too, cross for the
# Windows and ARM builds, their checks under Wine and QEMU and the release
# archives, ci for all.
set -euo pipefail

# Each package with what shows it is there: a command on PATH, or a file
# (a shell pattern) for a package that installs no command. A tool that
# came some other way counts, so nobody is asked to install what works.
build_set=(
  "cmake cmake"
  "g++ g++"
  "make make"
  "libgtest-dev /usr/include/gtest/gtest.h"
)
# Node and npm may come from another packager (Debian's npm conflicts with
# some): found on PATH, they count.
web_set=(
  "emscripten emcmake"
  "nodejs node"
  "npm npm"
)
web_test_set=(
  "${web_set[@]}"
  "chromium chromium"
)
# Wine runs headless from a fresh prefix; the two packages are its loader
# and its 64-bit half.
cross_set=(
  "g++-mingw-w64-x86-64-posix x86_64-w64-mingw32-g++-posix"
  "wine wine"
  "wine64 /usr/lib/wine/wine64"
  "g++-aarch64-linux-gnu aarch64-linux-gnu-g++"
  "qemu-user-static qemu-aarch64-static"
  "zip zip"
  "groff-base groff"
)
ci_set=(
  "${build_set[@]}"
  "${web_test_set[@]}"
  "${cross_set[@]}"
  "git git"
  "python3 python3"
  "clang-format clang-format"
  "clang clang++"
  "libclang-rt-14-dev /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a"
  "dpkg-dev dpkg-shlibdeps"
  "groff-base groff"
  "lintian lintian"
  "parallel parallel"
  "slurm-wlm slurmctld"
  "munge munged"
)

usage() {
  echo "usage: $0 --check|--install|--list [build|web|web-test|cross|ci]" >&2
  exit 2
}

mode="${1:-}"
set_name="${2:-build}"
[ $# -le 2 ] || usage
case "$mode" in --check | --install | --list) ;; *) usage ;; esac
case "$set_name" in
  build) entries=("${build_set[@]}") ;;
  web) entries=("${web_set[@]}") ;;
  web-test) entries=("${web_test_set[@]}") ;;
  cross) entries=("${cross_set[@]}") ;;
  ci) entries=("${ci_set[@]}") ;;
  *) usage ;;
esac

present() {
  local probe="$1" f
  if [ "${probe#/}" = "$probe" ]; then
    command -v "$probe" >/dev/null
    return
  fi
  for f in $probe; do
    [ -e "$f" ] && return 0
  done
  return 1
}

missing_packages() {
  local entry
  for entry in "${entries[@]}"; do
    present "${entry#* }" || echo "${entry%% *}"
  done
}

if [ "$mode" = --list ]; then
  for entry in "${entries[@]}"; do echo "${entry%% *}"; done
  exit 0
fi

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$mode" = --check ] || [ "$(id -u)" != 0 ]; then
  echo "missing packages: ${missing[*]}; install them as root with:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
command -v apt-get >/dev/null || {
  echo "missing packages: ${missing[*]}, and no apt-get to install them with" >&2
  exit 1
}
echo "installing missing packages: ${missing[*]}" >&2
# A fresh machine may have no package lists yet.
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
mapfile -t still < <(missing_packages)
if [ ${#still[@]} -gt 0 ]; then
  echo "still missing after apt-get install: ${still[*]}" >&2
  exit 1
fi
