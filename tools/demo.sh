#!/bin/sh
# make demo: builds a sample BBS, shows its areas with zelk-show, runs every
# job of zelk on it and shows the areas again.
#   demo.sh [BUILD [DIR]]     (DIR defaults to BUILD/demo)
set -e
build=$(cd "${1:-build}" && pwd)
demo=${2:-$build/demo}
rm -rf "$demo"
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
"$build/zelk_demo" make "$demo"

# The archives that carry a FILE_ID.DIZ are packed now, with zip.
if command -v zip >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1; then
  for source in "$demo"/DIZ/*/*.ZIP; do
    area=$(basename "$(dirname "$source")")
    (cd "$source" && zip -q -X "$demo/FILES/$area/$(basename "$source")" *)
  done
else
  echo "(zip or unzip is not installed: NEWTOOL.ZIP and SPACE.ZIP are left out;"
  echo " apt-get install zip unzip shows the FILE_ID.DIZ import too)"
fi

export ZELK_DRIVE_C="$demo" KESTRAND='C:\BBS' TZ=UTC
show() { "$build/zelk-show" "$@"; }
areas() {
  for area in UTILS GAMES CDROM; do
    echo
    show "$area"
  done
}

echo "================ The sample BBS in $demo, before the run"
show
areas
for list in "$demo"/FILES/*/FILES.BBS; do
  echo
  echo "---- ${list#$demo/}, to be imported"
  cat "$list"
done
echo
echo "================ zelk-show --check: what a run will find"
show --check || true
echo
echo "================ zelk-files unlisted: files on disk that no listing holds"
files() { "$build/zelk-files" "$@"; }
files unlisted
echo
echo "---- LISTS/GAMES.LST, a list in another dialect"
cat "$demo/LISTS/GAMES.LST"
echo "---- zelk-files convert LISTS/GAMES.LST >FILES/GAMES/FILES.BB1"
files convert "$demo/LISTS/GAMES.LST" >"$demo/FILES/GAMES/FILES.BB1"
cat "$demo/FILES/GAMES/FILES.BB1"
echo "---- zelk-files unlisted --write: each area's unlisted files into a list for zelk /I"
files unlisted --write
echo
# The run report follows what the archivers wrote on standard error.
report() { sed -n '/^ZELK run report/,$p' "$1"; }
echo "================ zelk --dry-run /F /CR /I /ID /CO /CS /CD /CP /S /E: what the run will change"
"$build/zelk" --dry-run /F /CR /I /ID /CO /CS /CD /CP /S /E >/dev/null 2>"$demo/dry-run.txt" || true
report "$demo/dry-run.txt"
echo
echo "================ zelk /F /CR /I /ID /CO /CS /CD /CP /S /E"
set +e
"$build/zelk" /F /CR /I /ID /CO /CS /CD /CP /S /E --report="$demo/report.json" >"$demo/screen.txt" 2>"$demo/archivers.txt"
rc=$?
set -e
cat "$demo/screen.txt"
report "$demo/archivers.txt"
echo "(exit code $rc; the report as JSON is in $demo/report.json, what the archivers wrote to"
echo " standard error in $demo/archivers.txt)"
echo
echo "================ After the run"
areas
echo
echo "================ zelk-show --check after the run"
show --check || true
echo
echo "================ zelk-files export --new=1 --utf8: the NEWFILES list of what came in"
files export --new=1 --utf8
echo
echo "================ zelk-files dupes: listed files with the same contents"
files dupes || true
exit $rc
