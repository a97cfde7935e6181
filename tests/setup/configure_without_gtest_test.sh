#!/bin/sh
# Without GoogleTest the project still configures, with the programs and
# their installation and without the tests, so make install works on a
# machine that only runs ZELK.
#   configure_without_gtest_test.sh SOURCE_DIR
set -eu
src=$1
work=$(mktemp -d /tmp/zelk-nogtest-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cmake -S "$src" -B "$work" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.txt" 2>&1 ||
  { echo "configure failed without GoogleTest:"; cat "$work/configure.txt"; exit 1; }
grep -q "GoogleTest not found: the tests are not built" "$work/configure.txt" ||
  { echo "no word of the left-out tests:"; cat "$work/configure.txt"; exit 1; }
cmake --build "$work" --target help >"$work/targets.txt"
for target in zelk zelk-show zelk_archivers install; do
  grep -q "\.\.\. $target\$" "$work/targets.txt" || { echo "no target $target"; cat "$work/targets.txt"; exit 1; }
done
if grep -q "zelk_tests" "$work/targets.txt"; then echo "the tests are built without GoogleTest"; exit 1; fi
echo "configured without GoogleTest"
