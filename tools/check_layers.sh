#!/bin/sh
# Keeps the layers of src/ one way. Each folder has a rank (src/README.md
# draws the picture); a file may include its own folder and folders of a
# lower rank, never one above it nor a neighbour of the same rank. Within
# that, no two units (a .h and its .cpp count as one) may include each
# other, directly or round a longer loop. The per-area pass (maint, commit, import)
# takes the run's settings from its run context and the area from its own
# context, and nothing outside host/ shares mutable state between units.
# The host layer's folders by concern (host/io, host/faults, ...) count as
# one layer; among them too no two include each other, directly or round
# a loop.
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
# (state/run_context.h); a bare name of them would be a global.
forbid_in_pass '(^|[^.A-Za-z0-9_])(Options|Config|ArchiverTable)([^A-Za-z0-9_]|$)' \
  "the pass names a global of the run's settings instead of its run context:"
# What belongs to one area reaches the pass through its context and files
# (state/area_context.h, bbsdata/area_files.h); the run's state of old
# (State, state/run_state.h) is not to come back.
forbid_in_pass '(^|[^.A-Za-z0-9_])State\.|state/run_state\.h' \
  "the pass reaches the run's state instead of its area's context:"

# No mutable state is shared between units outside host/: what the run
# keeps, it owns and hands down (state/run_context.h). Two forms are faults
# in a .h or .cpp outside host/, comments left out:
#  - an extern declaration of an object that is not const;
#  - a definition of a variable that is not const at namespace scope (the
#    code does not indent it, so it starts in column 0), outside an
#    anonymous namespace and not static.
# An object is const when const comes before its name and, for a pointer,
# after the last '*'; constexpr is const. Function declarations (a '(')
# are no objects. What stays at internal linkage outside host/ is the
# process's own (the console's screen, standard output's buffer, the run
# report that the exit hook tells) and says why where it is defined.
# host/ keeps, each behind its functions, the process's switches and what
# the system holds for it: the crash tests' fault switch (FaultInjectionOn),
# the dry-run overlay (OverlayOn), the directory notices' test switch
# (NoDirectoryNoticesForTests), the exit chain, the directory cache, the
# run lock, the cleanup and signal flags, and the system's environ.
mutable_global_program='
  FNR == 1 { anonymous = 0 }
  /^namespace[[:space:]]*[{]/ { anonymous = 1; next }
  /^[}][[:space:]]*\/\/[[:space:]]*namespace/ { anonymous = 0; next }
  { line = $0; sub(/[[:space:]]*\/\/.*$/, "", line) }
  line ~ /^[[:space:]]*extern[[:space:]]/ {
    if (line !~ /extern[[:space:]]+"C"/ && line !~ /[(]/ && !IsConst(line)) print FILENAME ":" FNR ": " $0
    next
  }
  anonymous || line ~ /^(static|namespace|using|typedef|struct|class|enum|union|template|friend|return|#)/ { next }
  line ~ /operator/ { next }
  line ~ /^[A-Za-z_][A-Za-z0-9_:<>, *&]*[[:space:]*&]+[A-Za-z_][A-Za-z0-9_]*([[][^]]*[]])?[[:space:]]*(=|;|[{])/ {
    if (!IsConst(line)) print FILENAME ":" FNR ": " $0
  }
  function IsConst(text,   declared, n, parts) {
    declared = text
    sub(/[=;{[].*$/, "", declared)
    sub(/^[[:space:]]*extern[[:space:]]+/, "", declared)
    if (declared ~ /^(constexpr|constinit[[:space:]]+constexpr)[[:space:]]/) return 1
    n = split(declared, parts, "*")
    if (n == 1) return declared ~ /(^|[^A-Za-z0-9_])const[[:space:]]/
    return parts[n] ~ /^[[:space:]]*const[[:space:]]/
  }
'
mutable=$(find . -path ./host -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort |
  xargs awk "$mutable_global_program")
if [ -n "$mutable" ]; then
  echo "a mutable global outside host/ (the run owns its state and hands it down):"
  echo "$mutable" | sed 's/^/  /'
  faults=1
fi

if [ "$faults" -ne 0 ]; then
  echo "check_layers: FAILED"
  exit 1
fi
echo "check_layers: every include goes down a layer, no loops, no mutable global outside host/"
