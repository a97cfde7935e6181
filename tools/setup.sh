#!/bin/sh
# Makes a fresh Debian or Ubuntu machine ready to build ZELK: finds which of
# the packages the job needs are missing and, run as root, installs them
# (after apt-get update); otherwise prints the one line that installs them
# and stops with exit code 1.
#   setup.sh demo     what make demo builds and runs
#   setup.sh test     what make test (and .ci/run) builds and runs as well
set -eu
job=${1:-test}
need=""

want() {  # want PACKAGE TEST...: PACKAGE is needed unless the test passes
  package=$1
  shift
  "$@" >/dev/null 2>&1 || need="$need $package"
}
has_file() { [ -f "$1" ]; }
has_command() { command -v "$1"; }

want g++ has_command g++
want cmake has_command cmake
want make has_command make
# The listing viewer writes JSON with nlohmann-json; the operator's tools
# parse their arguments with CLI11; checksums come from xxHash; the
# built-in reader of FILE_ID.DIZ takes it out of archives with libarchive.
want nlohmann-json3-dev has_file /usr/include/nlohmann/json.hpp
want libcli11-dev has_file /usr/include/CLI/CLI.hpp
want libxxhash-dev has_file /usr/include/xxhash.h
want libarchive-dev has_file /usr/include/archive.h
# The demo packs its sample archives with zip and reads them with unzip.
want zip has_command zip
want unzip has_command unzip
if [ "$job" = test ]; then
  want libgtest-dev has_file /usr/include/gtest/gtest.h
  want libgmock-dev has_file /usr/include/gmock/gmock.h
  # The archivers that the FILE_ID.DIZ tests extract with.
  want arj has_command arj
  want lhasa has_command lha
  want p7zip-full has_command 7z
  # The real-terminal tests run the program inside tmux.
  want tmux has_command tmux
fi

[ -z "$need" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086  # one word per package
  apt-get install -y -q $need
  exit 0
fi
echo "Missing packages:$need. Install them with:" >&2
echo "  sudo apt-get update && sudo apt-get install -y$need" >&2
exit 1
