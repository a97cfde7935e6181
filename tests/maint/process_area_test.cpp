// What ProcessArea says it changed must be what it changed: the counts are
// compared with the listing and the block file before and after the pass,
// and a second pass over the result finds nothing left to change.
#include "maint/process_area.h"

#include <unistd.h>

#include <map>
#include <string>

#include "maint_fixture.h"
#include "screen/console.h"

namespace {

using testlib::BlankFilled;
using testlib::MakeExtBlock;
using testlib::MakeFileRecord;

class ProcessAreaTest : public MaintFixture {
 protected:
  void SetUp() override {
    MaintFixture::SetUp();
    ResetConsoleForTests();
  }
  void TearDown() override {
    ResetConsoleForTests();
    MaintFixture::TearDown();
  }
  void MakeFile(const std::string& name, off_t length) {
    testlib::WriteBytes(FileHost(name), "");
    ASSERT_EQ(truncate(FileHost(name).c_str(), length), 0);
  }
  // The pass over the area's files as they are on disk.
  AreaOutcome Pass() { return Pass(Run); }
  AreaOutcome Pass(const RunContext& run) {
    MustOpenRecordFile(Files.ListingFile, AreaFileName(Files, ".FB"), FileRecord::Size);
    MustOpenRecordFile(Files.ExtDescFile, AreaFileName(Files, ".FBE"), ExtDescRecord::Size);
    AreaOutcome outcome;
    ProcessArea(run, Files, outcome);
    return outcome;
  }
  std::map<std::string, FileRecord> ListingByName() {
    std::map<std::string, FileRecord> byName;
    for (const FileRecord& r : testlib::ReadRecords<FileRecord>(ListingHost(".FB"))) byName[r.Name().Str()] = r;
    return byName;
  }
};

// How many records differ between two listings in one field.
template <typename Field>
int64_t Differing(const std::map<std::string, FileRecord>& before, const std::map<std::string, FileRecord>& after,
                  Field field) {
  int64_t n = 0;
  for (const auto& [name, record] : before) n += field(record) != field(after.at(name));
  return n;
}

FileRecord Listed(const std::string& name, const std::string& description, int32_t start, int32_t size, uint8_t flags) {
  FileRecord r = MakeFileRecord(BlankFilled(name), description, start, size);
  r.SetFlags(flags);
  r.SetFileDate(1);
  r.SetPoints(0);
  return r;
}

TEST_F(ProcessAreaTest, CountsAreTheChangesMadeAndASecondPassFindsNone) {
  Options.CheckOffline = Options.CheckSizes = Options.CheckDates = Options.CheckPoints = true;
  Options.CapFirstLine = Options.StripColours = true;
  Options.SortFiles = Options.PackExtended = true;
  Config.SetKbPerPoint(1);
  MakeFile("ZED.ZIP", 3000);
  MakeFile("ALPHA.ZIP", 5000);
  MakeFile("KEPT.ZIP", 0);
  // Out of name order; blocks 0 and 1 belong to no record (and lie before
  // one that does: after the last block a record reaches they would stay,
  // as an upload's block whose record is still to come).
  testlib::WriteRecords(ListingHost(".FB"), std::vector<FileRecord>{
                                                Listed("ZED.ZIP", "PLAIN UPPER", -1, 3000, 0x0C),
                                                Listed("MID.ZIP", "lower words", 2, 10, 0x0C),  // gone from disk
                                                Listed("ALPHA.ZIP", "|12RED", -1, 1, 0x1C),     // back on disk
                                                Listed("KEPT.ZIP", "KEPT", -1, 0, 0x0C),
                                            });
  testlib::WriteRecords(
      ListingHost(".FBE"),
      std::vector<ExtDescRecord>{MakeExtBlock("ORPHAN1", {"lost"}, -1), MakeExtBlock("ORPHAN2", {"lost"}, -1),
                                 MakeExtBlock(BlankFilled("MID.ZIP"), {"|14Bright"}, -1)});
  std::map<std::string, FileRecord> before = ListingByName();

  AreaOutcome outcome = Pass();
  std::map<std::string, FileRecord> after = ListingByName();
  ASSERT_EQ(after.size(), before.size());
  const ChangeCounts& changed = outcome.Changed;
  int64_t wentOffline = 0, cameBack = 0;
  for (const auto& [name, record] : before) {
    bool was = (record.Flags() & FlagOffline) != 0, is = (after.at(name).Flags() & FlagOffline) != 0;
    wentOffline += !was && is;
    cameBack += was && !is;
  }
  EXPECT_EQ(changed.Offline, wentOffline);
  EXPECT_EQ(changed.Online, cameBack);
  EXPECT_EQ(changed.Size, Differing(before, after, [](const FileRecord& r) { return r.FileSize(); }));
  EXPECT_EQ(changed.Date, Differing(before, after, [](const FileRecord& r) { return r.FileDate(); }));
  EXPECT_EQ(changed.Points, Differing(before, after, [](const FileRecord& r) { return r.Points(); }));
  // MID.ZIP upper-cased, ALPHA.ZIP stripped; MID.ZIP's extended line is
  // stripped too, and the record counts once for each kind.
  EXPECT_EQ(Differing(before, after, [](const FileRecord& r) { return r.Description(); }), 2);
  EXPECT_EQ(changed.Uppercased, 1);
  EXPECT_EQ(changed.Stripped, 2);
  EXPECT_EQ(changed.Formatted, 0);
  EXPECT_EQ(wentOffline + cameBack, 2);
  EXPECT_TRUE(outcome.Sorted);
  EXPECT_FALSE(outcome.NoSpaceToSort);
  std::vector<ExtDescRecord> blocks = testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
  EXPECT_EQ(outcome.BlocksDropped, 3 - static_cast<int64_t>(blocks.size()));
  EXPECT_EQ(outcome.BlocksDropped, 2);

  AreaOutcome again = Pass();
  EXPECT_FALSE(again.Changed.Any());
  EXPECT_EQ(again.BlocksDropped, 0);
  EXPECT_TRUE(again.Sorted);
}

TEST_F(ProcessAreaTest, FormattedCountsRecordsWhoseDescriptionTheFormatterChanged) {
  Options.FormatDescriptions = true;
  testlib::WriteRecords(ListingHost(".FB"),
                        std::vector<FileRecord>{
                            Listed("A.ZIP", "HELLO WORLD", -1, 0, 0x0C),  // the one-line description
                            Listed("B.ZIP", "Hello World", 0, 0, 0x0C),   // an extended line only
                            Listed("C.ZIP", "Hello World", -1, 0, 0x0C),  // nothing to do
                        });
  testlib::WriteRecords(ListingHost(".FBE"),
                        std::vector<ExtDescRecord>{MakeExtBlock(BlankFilled("B.ZIP"), {"Fine", "HELLO WORLD"}, -1)});
  AreaOutcome outcome = Pass();
  EXPECT_EQ(outcome.Changed.Formatted, 2);
  EXPECT_FALSE(outcome.Sorted);
  EXPECT_EQ(Pass().Changed.Formatted, 0);
}

// A pack-only area whose chains stand in place stages its records in
// chunks, and the first chunk makes the pack file, copying the blocks packed
// so far from the live .FBE: the treated ones among them must be there
// already, or the pack keeps them as they were. The last chain is out of
// place, so the pack is what the commit writes.
TEST_F(ProcessAreaTest, APackFileMadeByStagedRecordsHoldsTheTreatedBlocks) {
  Options.FormatDescriptions = true;
  Options.PackExtended = true;
  const int n = 300;
  std::vector<FileRecord> listing;
  std::vector<ExtDescRecord> blocks;
  for (int i = 0; i <= n; ++i) {
    std::string name = "F" + std::to_string(i) + ".ZIP";
    blocks.push_back(MakeExtBlock(BlankFilled(name), {"EXTENDED LINE " + std::to_string(i)}, -1));
    if (i == n - 1) continue;  // its block is left unreferenced
    listing.push_back(Listed(name, "Desc", i, 0, 0x0C));
  }
  testlib::WriteRecords(ListingHost(".FB"), listing);
  testlib::WriteRecords(ListingHost(".FBE"), blocks);
  Pass();
  std::vector<ExtDescRecord> packed = testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
  ASSERT_EQ(packed.size(), size_t(n));
  for (const FileRecord& r : testlib::ReadRecords<FileRecord>(ListingHost(".FB"))) {
    ASSERT_GE(r.ExtDescStart(), 0);
    ASSERT_LT(r.ExtDescStart(), n);
    std::string name = r.Name().Str();  // blank-filled: "F12     .ZIP"
    std::string number = name.substr(1, name.find_first_of(" .") - 1);
    EXPECT_EQ(packed[size_t(r.ExtDescStart())].Line(1).Str(), "Extended Line " + number) << name;
  }
}

}  // namespace

// The pass goes by the settings it is handed, whatever the settings the
// fixture holds for its own run context say meanwhile.
TEST_F(ProcessAreaTest, SettingsComeFromTheRunContextHandedToThePass) {
  MakeFile("ONE.ZIP", 3000);
  testlib::WriteRecords(ListingHost(".FB"), std::vector<FileRecord>{Listed("ONE.ZIP", "one", -1, 1, 0x0C)});
  testlib::WriteRecords(ListingHost(".FBE"), std::vector<ExtDescRecord>{});

  RunOptions options;
  options.CheckSizes = options.CheckPoints = true;
  ConfigRecord config;
  config.SetKbPerPoint(1);
  const ArchiverTableRecord table{};
  const RunContext handed{options, config, table, Index, Choices, ArchiveProblems};
  Options.CheckSizes = Options.CheckPoints = false;
  Config.SetKbPerPoint(0);
  AreaOutcome outcome = Pass(handed);
  FileRecord after = ListingByName().at(BlankFilled("ONE.ZIP"));
  EXPECT_EQ(after.FileSize(), 3000);
  EXPECT_EQ(after.Points(), 2);
  EXPECT_EQ(outcome.Changed.Size, 1);
  EXPECT_EQ(outcome.Changed.Points, 1);

  // The other way round: checks the fixture's settings ask for and the handed context does not.
  MakeFile("ONE.ZIP", 9000);
  options.CheckSizes = options.CheckPoints = false;
  Options.CheckSizes = Options.CheckPoints = true;
  outcome = Pass(handed);
  EXPECT_EQ(ListingByName().at(BlankFilled("ONE.ZIP")).FileSize(), 3000);
  EXPECT_FALSE(outcome.Changed.Any());
}
