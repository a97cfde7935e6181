#!/bin/sh
# zelk needs no JSON library: without nlohmann-json the project configures
# with zelk and zelk-archivers and without zelk-show, and no source that
# goes into zelk includes the library's header (the header would still be
# found in /usr/include, so only a look at the sources tells).
#   configure_without_json_test.sh SOURCE_DIR
set -eu
src=$1
work=$(mktemp -d /tmp/zelk-nojson-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cmake -S "$src" -B "$work" -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON >"$work/configure.txt" 2>&1 ||
  { echo "configure failed without nlohmann-json:"; cat "$work/configure.txt"; exit 1; }
grep -q "nlohmann-json not found: zelk-show and the tests are not built" "$work/configure.txt" ||
  { echo "no word of the left-out zelk-show:"; cat "$work/configure.txt"; exit 1; }
cmake --build "$work" --target help >"$work/targets.txt"
for target in zelk zelk_lib zelk_archivers install; do
  grep -q "\.\.\. $target\$" "$work/targets.txt" || { echo "no target $target"; cat "$work/targets.txt"; exit 1; }
done
if grep -q "\.\.\. zelk-show\$" "$work/targets.txt"; then echo "zelk-show is built without nlohmann-json"; exit 1; fi
# What zelk is built from: src/ without the other programs' folders.
found=$(find "$src/src" -name '*.cpp' -o -name '*.h' | grep -v -e '/src/show/' -e '/src/files/' -e '/src/zelk_show_main.cpp' |
  xargs grep -l 'nlohmann' || true)
if [ -n "$found" ]; then echo "zelk's sources use nlohmann-json:"; echo "$found"; exit 1; fi
echo "configured without nlohmann-json"
