/*
 * Gathers the names that waiting lists hold into one set, which is then asked about single names.
 * Names are normalised both when stored and when looked up, or equal ones would not meet.
 */
#include "bulk/pending_lists.h"

#include "bbsdata/file_index.h"
#include "bulk/list_name.h"
#include "host/names/wildcard.h"
#include "import/files_bbs_import.h"
#include "runerror/text_file.h"
#include "util/text.h"

namespace {

void ReadNamesOf(const CountedString& listName, PendingNames& pending) {
  TextFile list;
  if (OpenTextFile(list, listName) != 0) return;
  while (!TextFileAtEnd(list)) {
    CountedString line = TrimLeading(ReadTextLine(list), ' ');
    CountedString word = ExtractWord(line, 1);
    // Blanks are trimmed first, so an indented marker still counts as one. An entry's first word
    // needs a dot: "README." is kept, a line starting with "; " is not.
    if (IsContinuationMarker(line.At(1)) || word.Find(".") == 0) continue;
    pending.Names.insert(NormalisedName(ListingNameOf(word)).Str());
  }
  CloseTextFile(list);
}

}  // namespace

void ReadPendingLists(const CountedString& filePath, const std::vector<HostEntry>& entries, PendingNames& pending) {
  for (const HostEntry& entry : entries) {
    if (entry.Name[0] == '.' || entry.Kind != HostEntryKind::Regular) continue;
    if (!WildcardMatch("FILES.BB?", entry.Name)) continue;
    ReadNamesOf(filePath + CountedString(entry.Name), pending);
  }
}

bool IsPending(const PendingNames& pending, const CountedString& listingName) {
  return pending.Names.contains(NormalisedName(listingName).Str());
}
