#!/bin/sh
# Keeps the JSON library out of the per-area pass and the library below it:
# in zelk only the run report's JSON unit includes it; zelk-show (src/show)
# may. The header lies in /usr/include, where any unit would find it, so
# the sources are looked at. Usage: tools/check_json_use.sh [SOURCE_DIR]
set -eu
src="${1:-$(dirname "$0")/../src}"
cd "$src"
found=$(grep -rl --include='*.h' --include='*.cpp' 'nlohmann' . | sed 's|^\./||' |
  grep -v -e '^show/' -e '^zelk_show_main\.cpp$' -e '^run/run_report_json\.cpp$' || true)
if [ -n "$found" ]; then
  echo "these units use the JSON library, which only the run report's JSON and zelk-show may:"
  echo "$found" | sed 's/^/  /'
  echo "check_json_use: FAILED"
  exit 1
fi
echo "check_json_use: only the report's JSON unit and zelk-show use the JSON library"
