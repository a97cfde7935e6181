#!/bin/sh
# Keeps the layers of src/ one way. Each folder has a rank (src/README.md
# draws the picture); a file may include its own folder and folders of a
# lower rank, never one above it nor a neighbour of the same rank. Within
# that, no two units (a .h and its .cpp count as one) may include each
# other, directly or round a longer loop. The per-area pass (maint, commit, import)
# takes the run's settings from its run context and the area from its own
# context, not from the globals. The host layer's folders by concern
# (host/io, host/faults, ...) count as one layer; among them too no two
# include each other, directly or round a loop.
# Usage: tools/check_layers.sh [SOURCE_DIR]   (exit 1 on a fault)
set -eu
src="${1:-$(dirname "$0")/../src}"
cd "$src"

# Lowest first; folders on one line are neighbours and do not include each other.
ranks='util
host
screen
runerror
bbsdata
commit
state
import
maint
tool
run show bulk archivers'

rank_of() {
  echo "$ranks" | awk -v d="$1" '{ for (i = 1; i <= NF; i++) if ($i == d) print NR }'
}

faults=0
edges=$(mktemp)
hostEdges=$(mktemp)
trap 'rm -f "$edges" "$hostEdges"' EXIT

for file in $(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort); do
  case "$file" in
    */*) folder=${file%%/*} ;;
    *) folder=top ;;  # the programs' main files sit above every layer
  esac
  if [ "$folder" = top ]; then from=99; else from=$(rank_of "$folder"); fi
  if [ -z "$from" ]; then
    echo "$file: folder $folder has no rank in tools/check_layers.sh"
    faults=1
    continue
  fi
  for inc in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
    to=$(rank_of "${inc%%/*}")
    if [ -z "$to" ]; then
      echo "$file: includes $inc, which is in no ranked folder"
      faults=1
    elif [ "$to" -gt "$from" ]; then
      echo "$file: includes $inc, a layer above $folder"
      faults=1
    elif [ "$to" -eq "$from" ] && [ "${inc%%/*}" != "$folder" ]; then
      echo "$file: includes $inc, a neighbour of $folder on the same layer"
      faults=1
    fi
    unit=${file%.*}
    target=${inc%.*}
    [ "$unit" != "$target" ] && echo "$unit $target" >> "$edges"
    case "$file/$inc" in
      host/*/*/host/*/*)
        part=${file#host/}; part=${part%%/*}
        incPart=${inc#host/}; incPart=${incPart%%/*}
        [ "$part" != "$incPart" ] && echo "$part $incPart" >> "$hostEdges"
        ;;
    esac
  done
done

# Every file of the host layer sits in one of its folders by concern.
for file in $(find host -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) | sort); do
  echo "$file: the host layer's files sit in its folders by concern (host/io, host/names, ...)"
  faults=1
done
if ! loops=$(tsort "$hostEdges" 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "the host layer's folders include each other round a loop:"
  echo "$loops" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' | sort -u | sed 's/^/  host\//'
  faults=1
fi

# tsort names the units of every loop it finds on standard error.
if ! loops=$(tsort "$edges" 2>&1 >/dev/null) || [ -n "$loops" ]; then
  echo "include loop among these units:"
  echo "$loops" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' | sort -u | sed 's/^/  /'
  faults=1
fi

# Lines of the per-area pass (maint, commit, import) that match a pattern, comments
# left out; any is a fault, told under the heading given.
forbid_in_pass() {
  found=$(grep -nE "$1" maint/* commit/* import/* | grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' || true)
  if [ -n "$found" ]; then
    echo "$2"
    echo "$found" | sed 's/^/  /'
    faults=1
  fi
}

# The pass reads the run's settings from the run context it is handed
# (state/run_context.h), never from the globals start-up fills.
forbid_in_pass '(^|[^.A-Za-z0-9_])(Options|Config|ArchiverTable)([^A-Za-z0-9_]|$)' \
  "the pass names a global of the run's settings instead of its run context:"
# What belongs to one area reaches the pass through its context and files
# (state/area_context.h, bbsdata/area_files.h), never through the run's state.
forbid_in_pass '(^|[^.A-Za-z0-9_])State\.|state/run_state\.h' \
  "the pass reaches the run's state instead of its area's context:"

if [ "$faults" -ne 0 ]; then
  echo "check_layers: FAILED"
  exit 1
fi
echo "check_layers: every include goes down a layer, no loops"
