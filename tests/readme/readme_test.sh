#!/bin/sh
# Every command of the README that starts with "$ " runs, in order, in one
# shell, on the BBS of make demo, from a directory laid out like the source
# tree; and the crontab line does what the README says.
#   readme_test.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/zelk-readme-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/build"
# Copies, not links: other tests run the built programs at the same time.
for program in zelk zelk-show zelk-files zelk-archivers zelk_demo; do cp "$build/$program" "$work/build/$program"; done
sh "$src/tools/demo.sh" "$work/build" "$work/build/demo" >"$work/demo.txt" 2>&1 ||
  { echo "make demo failed:"; cat "$work/demo.txt"; exit 1; }

grep '^    \$ ' "$src/README.md" | sed 's/^    \$ //' >"$work/commands"
[ -s "$work/commands" ] || { echo "no commands found in the README"; exit 1; }
script="$work/commands.sh"
echo "cd '$work'" >"$script"
n=0
while IFS= read -r line; do
  n=$((n + 1))
  printf '{ %s\n} >"%s/out.%d" 2>&1 || { echo "README command %d failed with $?:"; sed -n %dp "%s/commands"; cat "%s/out.%d"; exit 1; }\n' \
    "$line" "$work" "$n" "$n" "$n" "$work" "$work" "$n" >>"$script"
done <"$work/commands"
env -u KESTRAND -u KS -u BBS -u ZELK_DRIVE_C TZ=UTC sh "$script"
echo "$n README commands ran"

# The crontab line with the paths of this test: silent when the run ends
# with 0 and the final screen in the log; one line when it does not.
cron=$(grep '^    30 4 \* \* \*' "$src/README.md" | sed 's/^    30 4 \* \* \*  //')
[ -n "$cron" ] || { echo "no crontab line in the README"; exit 1; }
cron=$(printf '%s' "$cron" | sed "s|/srv/dosemu/drive_c|$work/build/demo|; s|/usr/local/bin/zelk|$work/build/zelk|; s|/var/log/zelk.log|$work/zelk.log|")
mailed=$(env -u KESTRAND sh -c "$cron")
[ -z "$mailed" ] || { echo "cron run printed: $mailed"; exit 1; }
grep -q "Kestrand File Maintenance Utility" "$work/zelk.log" || { echo "no final screen in the log"; exit 1; }
grep -q "^Ended with exit code 0 after " "$work/zelk.log" || { echo "no run report in the log"; exit 1; }
failing=$(printf '%s' "$cron" | sed 's|C:\\BBS|C:\\NOWHERE|')
mailed=$(env -u KESTRAND sh -c "$failing")
[ "$mailed" = "zelk ended with exit code 1" ] || { echo "failed cron run printed: $mailed"; exit 1; }
echo "the crontab line logs and reports as described"
