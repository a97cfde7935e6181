#!/bin/sh
# Keeps the JSON library out of the per-area pass and the library below it:
# in zelk only the run report's JSON unit includes it; the other programs
# (src/show, src/bulk and their main files) may. The header lies in /usr/include, where any unit would find it, so
# the sources are looked at. Usage: tools/check_json_use.sh [SOURCE_DIR]
set -eu
src="${1:-$(dirname "$0")/../src}"
cd "$src"
found=$(grep -rl --include='*.h' --include='*.cpp' 'nlohmann' . | sed 's|^\./||' |
  grep -v -e '^show/' -e '^bulk/' -e '^zelk_[a-z]*_main\.cpp$' -e '^run/run_report_json\.cpp$' || true)
if [ -n "$found" ]; then
  echo "these units use the JSON library, which in zelk only the run report's JSON may:"
  echo "$found" | sed 's/^/  /'
  echo "check_json_use: FAILED"
  exit 1
fi
echo "check_json_use: in zelk only the report's JSON unit uses the JSON library"
