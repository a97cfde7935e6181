#!/bin/sh
# tools/check_layers.sh refuses a mutable global outside host/ and only
# that: on a small tree it names each line that shares mutable state and
# exits 1, passes over what is const or internal, and leaves host/ alone.
# Usage: mutable_globals_test.sh SOURCE_DIR
set -eu
check="$1/tools/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/util" "$tree/host/faults" "$tree/state"
# The pass's folders, which the check's other rules read.
for folder in commit import maint; do
  mkdir -p "$tree/$folder"
  echo '#pragma once' > "$tree/$folder/empty.h"
done

# Each line marked "fault" must be reported, no other.
cat > "$tree/state/shared.h" <<'END'
#pragma once
#include <vector>
extern int Count;                       // fault
extern const char* Name;                // fault
extern std::vector<int> List;           // fault
extern const char* const Title;
extern const int Limit;
extern int Twice(int x);
extern "C" int CallMe();
END
cat > "$tree/state/shared.cpp" <<'END'
#include "state/shared.h"
int Count = 0;                          // fault
const char* Name = "x";                 // fault
std::vector<int> List;                  // fault
constinit int Start = 0;                // fault
int* const Fixed = nullptr;
const char* const Title = "t";
const int Limit = 3;
constexpr int Step = 1;
static int Hidden = 0;
int Twice(int x) { return 2 * x; }
bool operator==(const Shared& a, const Shared& b) { return true; }
namespace {
int Kept = 0;
}  // namespace
// int Commented = 0;
END
cat > "$tree/host/faults/switch.h" <<'END'
#pragma once
extern bool SwitchOn;
END
cat > "$tree/host/faults/switch.cpp" <<'END'
#include "host/faults/switch.h"
bool SwitchOn = false;
END

status=0
out=$(sh "$check" "$tree") || status=$?
if [ "$status" -ne 1 ]; then
  echo "expected exit 1, got $status:"; echo "$out"; exit 1
fi
expected=$(grep -n '// fault' "$tree/state/shared.cpp" "$tree/state/shared.h" | sed "s|^$tree/||; s|:\([0-9]*\):|:\1: |" | sort)
reported=$(echo "$out" | sed -n 's/^  \(state\/[^:]*:[0-9]*: .*\)$/\1/p' | sort)
if [ "$reported" != "$expected" ]; then
  echo "expected these lines:"; echo "$expected"; echo "reported:"; echo "$out"; exit 1
fi

# Without the faults the same tree passes.
sed -i '/\/\/ fault/d' "$tree/state/shared.h" "$tree/state/shared.cpp"
if ! out=$(sh "$check" "$tree"); then
  echo "a tree without faults was refused:"; echo "$out"; exit 1
fi
echo "mutable globals: each fault named, nothing else"
