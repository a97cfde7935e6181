#!/bin/sh
# make demo: builds a sample BBS under BUILD/demo, runs zelk on it and shows
# the listings before and after.
set -e
build=${1:-build}
demo="$build/demo"
rm -rf "$demo"
"$build/zelk_demo" make "$demo"
echo "== Listings before the run"
"$build/zelk_demo" show "$demo/BBS/UTILS.FB"
echo
echo "== zelk /F /CR /CO /CS /CD /CP /S /E"
set +e
ZELK_DRIVE_C="$demo" KESTRAND='C:\BBS' "$build/zelk" /F /CR /CO /CS /CD /CP /S /E >"$demo/screen.txt"
rc=$?
set -e
cat "$demo/screen.txt"
echo "(exit code $rc)"
echo
echo "== Listings after the run"
"$build/zelk_demo" show "$demo/BBS/UTILS.FB"
"$build/zelk_demo" show "$demo/BBS/GAMES.FB"
