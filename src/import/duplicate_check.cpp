/*
 * Answers whether a name is already offered, from three sources: the index, a sorted copy of the
 * area's listed names, and a set of names added during the pass. NoteListedNames must run first,
 * since it clears both collections; NoteImportedName then follows each appended record. A name
 * found only in the sorted copy also gets its index entry added.
 */
#include "import/duplicate_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/file_index.h"
#include "bbsdata/record_bytes.h"
#include "runerror/record_io.h"
#include "screen/console.h"
#include "screen/screen_images.h"
#include "state/status_screen.h"
#include "util/text.h"

namespace {

constexpr int64_t BlockRecords = 512;  // 72 KB of listing a read

constexpr size_t NameBytes = FileRecord::NameFieldBytes;

std::array<uint8_t, NameBytes> KeyBytes(const CountedString& normal) {
  std::array<uint8_t, NameBytes> key{};
  SetCounted(key.data(), 0, NameBytes - 1, normal);
  return key;
}

CountedString KeyText(const std::array<uint8_t, NameBytes>& key) { return GetCounted(key.data(), NameBytes, 0); }

bool KeyLess(const ListedName& a, const ListedName& b) { return KeyText(a.Key) < KeyText(b.Key); }

// The listed record's stored name for the name, or nullptr.
const ListedName* FindListed(const std::vector<ListedName>& listed, const CountedString& listingName) {
  CountedString normal = NormalisedName(listingName);
  // A longer name would be cut to fit the key and could then match a different file.
  if (normal.Length > NameBytes - 1) return nullptr;
  ListedName probe{KeyBytes(normal), {}};
  // The binary search relies on the order NoteListedNames sorted by, so both must use KeyLess.
  auto at = std::lower_bound(listed.begin(), listed.end(), probe, KeyLess);
  return at != listed.end() && KeyText(at->Key) == normal ? &*at : nullptr;
}

}  // namespace

void NoteListedNames(AreaNames& names, RecordFile& listing) {
  names = AreaNames{};
  std::vector<FileRecord> block(BlockRecords);
  for (int64_t first = 0;; first += BlockRecords) {
    int64_t n = ReadRecordRun(listing, first, BlockRecords, block.data());
    for (int64_t i = 0; i < n; ++i) {
      ListedName listed;
      listed.Key = KeyBytes(NormalisedStoredName(block[size_t(i)].Name()));
      // The stored bytes are kept beside the normalised key so that a later index entry can carry
      // the name as the listing spells it.
      std::copy_n(block[size_t(i)].NameField(), NameBytes, listed.Stored.begin());
      names.Listed.push_back(listed);
    }
    // A short run marks the end; a listing of exactly 1024 records takes a third read, which
    // yields none.
    if (n < BlockRecords) break;
  }
  std::sort(names.Listed.begin(), names.Listed.end(), KeyLess);
}

void ForgetListedNames(AreaNames& names) { names = AreaNames{}; }

void NoteImportedName(AreaNames& names, const CountedString& listingName) {
  // Kept apart from Listed, whose sorted order an appended name would break.
  names.Imported.insert(NormalisedName(listingName).Str());
}

bool IsDuplicate(FileIndex& index, const AreaNames& names, uint16_t areaNumber, const CountedString& listingName) {
  OpenIndex(index);
  bool found =
      LookupName(index, RemoveChar(listingName, ' ')) || names.Imported.contains(NormalisedName(listingName).Str());
  if (!found) {
    // Reached only when the index and this pass's names both lack it, so a name imported in this
    // pass gets no index entry from here.
    if (const ListedName* listed = FindListed(names.Listed, listingName)) {
      FileRecord record;
      record.SetName(GetCounted(listed->Stored.data(), NameBytes, 0));
      AppendIndexEntry(index, record, areaNumber);
      found = true;
    }
  }
  if (found) {
    WriteColourAt(ActivityField.Column, ActivityField.Row,
                  "|15\"" + listingName + "\" duplicates existing file - ignored");
  } else {
    ClearActivityLine();
  }
  CloseIndex(index);
  return found;
}
