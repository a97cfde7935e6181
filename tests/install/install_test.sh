#!/bin/sh
# make install into a temporary DESTDIR: the programs and the manual page
# land under the prefix, and the installed programs run on a sample BBS.
#   install_test.sh BUILD_DIR
set -eu
build=$1
dest=$(mktemp -d /tmp/zelk-install-XXXXXX)
trap 'rm -rf "$dest"' EXIT INT TERM
prefix=/opt/zelk-test
DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >/dev/null
root="$dest$prefix"
for f in bin/zelk bin/zelk-show bin/zelk-files bin/zelk-archivers share/man/man1/zelk.1 share/man/man1/zelk-files.1 \
  share/man/man1/zelk-show.1 share/man/man1/zelk-archivers.1; do
  [ -f "$root/$f" ] || { echo "not installed: $prefix/$f"; exit 1; }
done
for f in bin/zelk bin/zelk-show bin/zelk-files bin/zelk-archivers; do
  [ -x "$root/$f" ] || { echo "not executable: $prefix/$f"; exit 1; }
done

# The fault switch of the crash tests is not in the installed programs.
for f in bin/zelk bin/zelk-show bin/zelk-archivers; do
  if grep -q ZELK_FAULT "$root/$f"; then echo "$prefix/$f reads ZELK_FAULT"; exit 1; fi
done
grep -q ZELK_FAULT "$build/zelk-faults" || { echo "zelk-faults has no fault switch"; exit 1; }

version=$("$root/bin/zelk" --version)
[ "$version" = "ZELK 1.00 - Kestrand File Maintenance Utility" ] || { echo "zelk --version: $version"; exit 1; }

# The installed programs at work on the demo's BBS.
"$build/zelk_demo" make "$dest/bbs" >/dev/null
export ZELK_DRIVE_C="$dest/bbs" KESTRAND='C:\BBS' TZ=UTC
"$root/bin/zelk" /CS >"$dest/screen.txt" || { echo "installed zelk failed: $?"; cat "$dest/screen.txt"; exit 1; }
grep -q "Kestrand File Maintenance Utility" "$dest/screen.txt" || { echo "no closing report"; exit 1; }
"$root/bin/zelk-show" >"$dest/areas.txt"
grep -q "C:\\\\BBS\\\\UTILS.FB" "$dest/areas.txt" || { echo "zelk-show:"; cat "$dest/areas.txt"; exit 1; }
"$root/bin/zelk-archivers" set 1 ZIP 'unzip -o -j -C -qq ~AF ~AI -d ~AP' >/dev/null
"$root/bin/zelk-archivers" list | grep -q "unzip -o -j -C -qq" || { echo "zelk-archivers list"; exit 1; }

if command -v man >/dev/null 2>&1; then
  for page in "zelk.1:maintain the file areas of a Kestrand BBS" \
    "zelk-show.1:show the file areas of a Kestrand BBS without changing them" \
    "zelk-archivers.1:show and edit the archiver table of a Kestrand BBS"; do
    MANWIDTH=80 man -l "$root/share/man/man1/${page%%:*}" 2>/dev/null | grep -q "${page#*:}" ||
      { echo "man does not show ${page%%:*}"; exit 1; }
  done
fi
echo "installed under DESTDIR$prefix and ran"
