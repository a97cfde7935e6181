#!/bin/sh
# tools/setup.sh on a machine that lacks the commands: as an ordinary user
# it names the one install line and stops; as root it updates the package
# lists and installs exactly what is missing. A PATH of stand-ins plays the
# machine: id answers the user, apt-get notes what it was asked.
#   setup_test.sh SOURCE_DIR
set -eu
src=$1
work=$(mktemp -d /tmp/zelk-setup-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/bin"
printf '#!/bin/sh\necho "$@" >>"%s/apt.log"\n' "$work" >"$work/bin/apt-get"
chmod +x "$work/bin/apt-get"
missing="g++ cmake make zip unzip arj lhasa p7zip-full tmux"
fake_id() { printf '#!/bin/sh\necho %s\n' "$1" >"$work/bin/id"; chmod +x "$work/bin/id"; }

# An ordinary user: exit code 1, the line on standard error, nothing run.
fake_id 1000
if PATH="$work/bin" /bin/sh "$src/tools/setup.sh" test 2>"$work/err"; then
  echo "setup.sh succeeded without the commands"; exit 1
fi
line=$(sed -n 2p "$work/err")
[ "$line" = "  sudo apt-get update && sudo apt-get install -y $missing" ] ||
  { echo "install line:"; cat "$work/err"; exit 1; }
[ ! -e "$work/apt.log" ] || { echo "apt-get ran for an ordinary user"; exit 1; }

# The demo needs less than the tests.
PATH="$work/bin" /bin/sh "$src/tools/setup.sh" demo 2>"$work/err" || true
grep -q -- "-y g++ cmake make zip unzip\$" "$work/err" || { echo "demo line:"; cat "$work/err"; exit 1; }

# Root: the lists are updated first, then what is missing is installed.
fake_id 0
PATH="$work/bin" /bin/sh "$src/tools/setup.sh" test || { echo "setup.sh as root failed"; exit 1; }
printf 'update -q\ninstall -y -q %s\n' "$missing" >"$work/expected"
cmp -s "$work/apt.log" "$work/expected" || { echo "apt-get was asked:"; cat "$work/apt.log"; exit 1; }

# Nothing missing (this machine ran the build): nothing is run, also as root.
rm "$work/apt.log"
PATH="$work/bin:$PATH" /bin/sh "$src/tools/setup.sh" test
[ ! -e "$work/apt.log" ] || { echo "apt-get ran with nothing missing"; cat "$work/apt.log"; exit 1; }
echo "setup.sh installs what is missing, or names the line"
