/*
 * Judges a run of the program by bytes. A comparison writes an area into a new BBS, derives the
 * expected files from the same bytes in memory, runs the program and reads both files back. The
 * helpers then turn a mismatch into text: the place of the first differing byte, its record and
 * field, and for the listing whether whole records were only reordered or were altered. Problems
 * are collected rather than thrown, so one run can report several.
 */
#include "testlib/model_run.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <stdexcept>

#include "testlib/bbs_builder.h"

namespace testlib {

using model::MaintOptions;

std::vector<MaintOptions> ModelOptionSets() {
  std::vector<MaintOptions> sets;
  auto add = [&](MaintOptions o) { sets.push_back(o); };
  // Fields not named here keep the defaults of MaintOptions.
  add({.Format = true});
  add({.Strip = true});
  add({.Caps = true});
  add({.Format = true, .Strip = true, .Caps = true});
  add({.Pack = true});
  add({.Pack = true, .Format = true});
  add({.Pack = true, .Strip = true});
  add({.Pack = true, .Format = true, .Strip = true, .Caps = true});
  // Four fields, two directions, with and without Pack: 16 of the 30 sets.
  for (int field = 0; field < 4; ++field) {
    for (bool descending : {false, true}) {
      add({.Sort = true, .SortField = field, .Descending = descending});
      add({.Sort = true, .SortField = field, .Descending = descending, .Pack = true});
    }
  }
  add({.Sort = true, .SortField = 0, .Pack = true, .Format = true});
  add({.Sort = true, .SortField = 3, .Descending = true, .Strip = true});
  add({.Sort = true, .SortField = 2, .Strip = true, .Caps = true});
  add({.Sort = true, .SortField = 1, .Descending = true, .Pack = true, .Format = true, .Strip = true, .Caps = true});
  add({.Offline = true});
  add({.Sort = true, .SortField = 1, .Pack = true, .Strip = true, .Offline = true});
  return sets;
}

namespace {

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// A record's bytes for a reader: printable characters as they are, the
// others as \xNN.
std::string Printable(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    // The backslash is escaped as well, so that a literal \x41 in a record cannot be taken for an
    // escaped byte.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    }
  }
  return text;
}

// The first differing byte of a file, with the record and field it falls
// in; empty when the bytes agree.
std::string FirstDifference(const std::string& file, const std::string& expected, const std::string& actual,
                            size_t recordSize, std::string (*fieldAt)(size_t), bool detail) {
  if (expected == actual) return "";
  // When one file is a prefix of the other, the scan stops at the shorter length; no byte values
  // are quoted then, and the lengths at the end of the line tell the difference.
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::string line = file + ": first difference at byte " + std::to_string(at) + " (record " +
                     std::to_string(at / recordSize) + ", " + fieldAt(at % recordSize) + ")";
  if (at < expected.size() && at < actual.size()) {
    line += ": expected " + Hex(static_cast<uint8_t>(expected[at])) + ", got " + Hex(static_cast<uint8_t>(actual[at]));
  }
  line += "; length expected " + std::to_string(expected.size()) + ", got " + std::to_string(actual.size());
  if (detail) {
    // Integer division rounds down to the start of the record: with records of 100 bytes, byte 250
    // lies in record 2, which starts at 200. A file that ends there shows an empty text.
    size_t from = at / recordSize * recordSize;
    line += "\n  expected " + Printable(expected.substr(std::min(from, expected.size()), recordSize)) +
            "\n  got      " + Printable(actual.substr(std::min(from, actual.size()), recordSize));
  }
  return line;
}

void SetAnHourAgo(const std::string& path) {
  time_t when = std::time(nullptr) - 3600;
  struct utimbuf times {
    when, when
  };
  if (::utime(path.c_str(), &times) != 0) throw std::runtime_error("cannot set the time of " + path);
}

// What kind of difference two listings show: the same records in another
// order, or records that are none of the expected ones (fields of one
// record with those of another).
std::string RecordsVerdict(const std::string& expected, const std::string& actual) {
  // A multiset, because equal records must be matched as often as they occur. Expected A, A, B
  // against actual A, B, B gives one foreign record of three: the second B finds no partner left.
  std::multiset<std::string> wanted;
  for (size_t at = 0; at + model::RecordSize <= expected.size(); at += model::RecordSize) {
    wanted.insert(expected.substr(at, model::RecordSize));
  }
  size_t foreign = 0, records = 0;
  for (size_t at = 0; at + model::RecordSize <= actual.size(); at += model::RecordSize, ++records) {
    auto found = wanted.find(actual.substr(at, model::RecordSize));
    if (found == wanted.end()) ++foreign;
    else wanted.erase(found);
  }
  // Both conditions are needed: with no foreign record, expected ones may still be missing.
  if (foreign == 0 && wanted.empty()) return "; the same records in another order";
  return "; " + std::to_string(foreign) + " of " + std::to_string(records) + " records are none of the expected ones";
}

}  // namespace

void WriteQuietArea(const TestBbs& bbs, const model::AreaBytes& area) {
  WriteStandardBbs(bbs);
  const std::string listing = bbs.Host("BBS/AREA1.FB"), extDesc = bbs.Host("BBS/AREA1.FBE");
  WriteBytes(listing, area.Listing);
  WriteBytes(extDesc, area.ExtDesc);
  // The times are set after the writes, since writing a file renews its modification time.
  SetAnHourAgo(listing);
  SetAnHourAgo(extDesc);
}

std::vector<std::string> CompareWithModel(const model::AreaBytes& area, const MaintOptions& options,
                                          const std::string& label, bool detail) {
  TestBbs bbs;
  WriteQuietArea(bbs, area);
  const std::string listing = bbs.Host("BBS/AREA1.FB"), extDesc = bbs.Host("BBS/AREA1.FBE");

  model::AreaBytes expected = model::ExpectedAfterRun(area, options);
  RunResult run = RunZelk(bbs, model::OptionWords(options));
  model::AreaBytes actual{ReadBytes(listing), ReadBytes(extDesc)};

  std::vector<std::string> problems;
  const std::string head = label + " [" + model::OptionText(options) + "] ";
  // A failed run is still compared, so its exit code and output stand beside what it did to the
  // files.
  if (run.ExitCode != 0) {
    problems.push_back(head + "exit code " + std::to_string(run.ExitCode) + ": " + run.Output);
  }
  std::string fb =
      FirstDifference("AREA1.FB", expected.Listing, actual.Listing, model::RecordSize, model::ListingFieldAt, detail);
  if (!fb.empty()) problems.push_back(head + fb + RecordsVerdict(expected.Listing, actual.Listing));
  std::string fbe =
      FirstDifference("AREA1.FBE", expected.ExtDesc, actual.ExtDesc, model::BlockSize, model::BlockFieldAt, detail);
  if (!fbe.empty()) problems.push_back(head + fbe);
  // Leftover temporary files count as a problem even when both area files match.
  for (const char* temporary : {"BBS/AREA1.$B", "BBS/AREA1.$BE"}) {
    if (HostFileExists(bbs.Host(temporary))) problems.push_back(head + "left " + temporary + " behind");
  }
  return problems;
}

// The seed goes into the label, so a reported problem can be generated again with the same limits.
std::vector<std::string> CompareSeed(uint64_t seed, const MaintOptions& options, const model::GeneratorLimits& limits,
                                     bool detail) {
  return CompareWithModel(model::GenerateArea(seed, limits), options, "seed " + std::to_string(seed), detail);
}

}  // namespace testlib
