#include "maint/ext_desc.h"

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <sys/time.h>

#include "commit/area_commit.h"
#include "host/faults/fault_injection.h"
#include "maint/packing.h"
#include "maint/sorting.h"
#include "maint_fixture.h"

namespace {

using testlib::MakeExtBlock;

// A block whose owner, line 1 and trailing bytes tell where it came from.
ExtDescRecord Tagged(int tag, int32_t next) {
  ExtDescRecord block = MakeExtBlock("OWNER" + std::to_string(tag), {"LINE OF BLOCK " + std::to_string(tag)}, next);
  for (size_t b = 247; b < ExtDescRecord::Size; ++b) block.Bytes[b] = static_cast<uint8_t>(tag * 16 + b);
  return block;
}

class ExtDescTest : public MaintFixture {
 protected:
  // Packing stages the listing beside the blocks: an empty one will do.
  void OpenExtDesc(const std::vector<ExtDescRecord>& blocks) {
    MaintFixture::OpenExtDesc(blocks);
    if (!IsOpen(Files.ListingFile)) OpenListing({});
  }
  // A pool of count tagged blocks, each ending its own chain unless linked.
  std::vector<ExtDescRecord> Pool(int count) {
    std::vector<ExtDescRecord> blocks;
    for (int k = 0; k < count; ++k) blocks.push_back(Tagged(k, -1));
    return blocks;
  }
  // The record last walked, as the walk left it.
  FileRecord Walked;
  DescriptionChanges Walk(int32_t start, ChainOrigin origin = ChainOrigin::BeforePass) {
    Walked = testlib::MakeFileRecord(testlib::BlankFilled("FILE.ZIP"), "A file", start);
    return ProcessExtDesc(Area, Walked, origin);
  }
  std::vector<ExtDescRecord> Packed() { return testlib::ReadRecords<ExtDescRecord>(ListingHost(".$BE")); }
  // The .FBE as the area leaves it: the treated blocks still held are
  // written first.
  std::vector<ExtDescRecord> OnDisk() {
    if (IsOpen(Files.ExtDescFile)) WriteHeldBlocks(Area.Blocks, Files.ExtDescFile);
    return testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
  }
};

// The pack file holds the given pool blocks, in order, as one chain from
// block first on.
void ExpectPackedChain(const std::vector<ExtDescRecord>& packed, size_t first, const std::vector<ExtDescRecord>& pool,
                       const std::vector<int>& chain) {
  ASSERT_GE(packed.size(), first + chain.size());
  for (size_t k = 0; k < chain.size(); ++k) {
    SCOPED_TRACE("packed block " + std::to_string(first + k));
    ExtDescRecord expected = pool[static_cast<size_t>(chain[k])];
    expected.SetNextBlock(k + 1 == chain.size() ? -1 : static_cast<int32_t>(first + k + 1));
    EXPECT_EQ(packed[first + k].Bytes, expected.Bytes);
  }
}

struct StartCase {
  const char* Label;
  int32_t Start;
};

TEST_F(ExtDescTest, StartOutsideTheFileIsRepairedWithoutTouchingIt) {
  const StartCase cases[] = {
      {"none", -1},
      {"block count", 3},
      {"far beyond", 0x7FFFFFFF},
      {"negative", -200},
  };
  Options.FormatDescriptions = true;  // repaired whatever the options
  OpenExtDesc(Pool(3));
  std::string before = testlib::ReadBytes(ListingHost(".FBE"));
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Walk(c.Start);
    EXPECT_EQ(Walked.ExtDescStart(), -1);
    EXPECT_EQ(testlib::ReadBytes(ListingHost(".FBE")), before);
  }
}

TEST_F(ExtDescTest, EachBlockIsTreatedUpToItsFirstEmptyLine) {
  Options.FormatDescriptions = true;
  std::vector<ExtDescRecord> blocks = {
      MakeExtBlock("FIRST", {"HELLO WORLD", "", "HELLO WORLD", "HELLO WORLD"}, 1),
      MakeExtBlock("SECOND", {"HELLO WORLD", "HELLO WORLD", "", "", "HELLO WORLD"}, -1),
  };
  OpenExtDesc(blocks);
  Walk(0);
  std::vector<ExtDescRecord> disk = OnDisk();
  ASSERT_EQ(disk.size(), 2u);
  std::vector<ExtDescRecord> expected = blocks;
  expected[0].SetLine(1, "Hello World");
  expected[1].SetLine(1, "Hello World");
  expected[1].SetLine(2, "Hello World");
  EXPECT_EQ(disk[0].Bytes, expected[0].Bytes);
  EXPECT_EQ(disk[1].Bytes, expected[1].Bytes);
  EXPECT_EQ(Walked.ExtDescStart(), 0);
}

// The blocks the pass appended belong to the records it gave them to: a
// record that was there before neither starts in them nor walks on into
// them; one given its chain in this pass does.
TEST_F(ExtDescTest, OnlyAChainOfThisPassReachesTheBlocksAppendedInIt) {
  Options.FormatDescriptions = true;
  OpenExtDesc({MakeExtBlock("OLD", {"OLD ONE"}, 2), MakeExtBlock("OTHER", {"OLD TWO"}, -1),
               MakeExtBlock("NEW", {"NEW ONE"}, -1)});
  Area.BlocksAtStart = 2;
  Walk(2);
  EXPECT_EQ(Walked.ExtDescStart(), -1);
  Walk(0);
  EXPECT_EQ(Walked.ExtDescStart(), 0);
  EXPECT_EQ(OnDisk()[0].Line(1), CountedString("Old One"));
  EXPECT_EQ(OnDisk()[2].Line(1), CountedString("NEW ONE"));
  Walk(2, ChainOrigin::ThisPass);
  EXPECT_EQ(Walked.ExtDescStart(), 2);
  EXPECT_EQ(OnDisk()[2].Line(1), CountedString("New One"));
}

TEST_F(ExtDescTest, ColourCodesGoBeforeTheLineIsFormatted) {
  Options.FormatDescriptions = true;
  Options.StripColours = true;
  // Formatting first would lower-case the "H" behind the code.
  OpenExtDesc({MakeExtBlock("OWNER", {"|15HELLO WORLD", "|14|01"}, -1)});
  Walk(0);
  EXPECT_EQ(OnDisk()[0].Line(1), CountedString("Hello World"));
  EXPECT_EQ(OnDisk()[0].Line(2), CountedString(""));
}

TEST_F(ExtDescTest, TreatedBlocksKeepOwnerNextBlockAndUninterpretedBytes) {
  Options.StripColours = true;
  std::vector<ExtDescRecord> blocks = {Tagged(0, 1), Tagged(1, -1)};
  blocks[0].SetLine(2, "|09blue");
  for (size_t k = 2; k <= 5; ++k) blocks[1].SetLine(static_cast<int>(k), "^Ax");
  OpenExtDesc(blocks);
  Walk(0);
  std::vector<ExtDescRecord> expected = blocks;
  expected[0].SetLine(2, "blue");
  for (size_t k = 2; k <= 5; ++k) expected[1].SetLine(static_cast<int>(k), "x");
  std::vector<ExtDescRecord> disk = OnDisk();
  ASSERT_EQ(disk.size(), 2u);
  EXPECT_EQ(disk[0].Bytes, expected[0].Bytes);
  EXPECT_EQ(disk[1].Bytes, expected[1].Bytes);
}

// A block the treatment leaves as it was is not written back: a second /F
// over formatted text leaves the .FBE's time as it was; a changed block in
// the same chain is still written.
TEST_F(ExtDescTest, OnlyABlockTheTreatmentChangesIsWrittenBack) {
  Options.FormatDescriptions = true;
  OpenExtDesc({MakeExtBlock("OWNER", {"Hello World", "Second Line"}, 1), MakeExtBlock("OWNER", {"Third Line"}, -1)});
  const std::string host = ListingHost(".FBE");
  auto modified = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(host.c_str(), &st), 0);
    return st.st_mtim.tv_sec;
  };
  const struct timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimes(host.c_str(), old), 0);
  std::string before = testlib::ReadBytes(host);
  EXPECT_FALSE(Walk(0).Formatted);
  EXPECT_EQ(testlib::ReadBytes(host), before);
  EXPECT_EQ(modified(), 1000000000);

  ExtDescRecord second = MakeExtBlock("OWNER", {"THIRD LINE"}, -1);
  WriteExtDescRecord(Files.ExtDescFile, 1, second);
  ASSERT_EQ(::utimes(host.c_str(), old), 0);
  FreshArea();  // the next area's pass reads the blocks afresh
  EXPECT_TRUE(Walk(0).Formatted);
  EXPECT_EQ(OnDisk()[1].Line(1), CountedString("Third Line"));
  EXPECT_NE(modified(), 1000000000);
}

TEST_F(ExtDescTest, PackingCopiesAChainConsecutivelyFromThePackCount) {
  Options.PackExtended = true;
  std::vector<ExtDescRecord> pool = Pool(13);
  pool[7].SetNextBlock(3);
  pool[3].SetNextBlock(12);
  OpenExtDesc(pool);
  std::string before = testlib::ReadBytes(ListingHost(".FBE"));
  BeginPacking(Area, AreaFreeSpace(Files));
  Walk(5);  // an earlier record's one-block chain takes pack block 0
  EXPECT_EQ(Walked.ExtDescStart(), 0);
  Walk(7);
  EXPECT_EQ(Walked.ExtDescStart(), 1);
  std::vector<ExtDescRecord> packed = Packed();
  ASSERT_EQ(packed.size(), 4u);
  ExpectPackedChain(packed, 0, pool, {5});
  ExpectPackedChain(packed, 1, pool, {7, 3, 12});
  // Without /F and /CR the old file is left alone until the copy-back.
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FBE")), before);
}

// Chains already in place make no pack file; the first block out of place
// makes it, with the blocks packed before it copied from the .FBE as the
// pass left them (formatted), and the rest packed after them.
TEST_F(ExtDescTest, ThePackFileIsMadeAtTheFirstBlockOutOfPlace) {
  Options.PackExtended = true;
  Options.FormatDescriptions = true;
  std::vector<ExtDescRecord> pool;
  for (int k = 0; k < 4; ++k) pool.push_back(MakeExtBlock("OWNER", {"LINE OF BLOCK " + std::to_string(k)}, -1));
  pool[0].SetNextBlock(1);  // in place; block 2 is dead, block 3 a chain of its own
  OpenExtDesc(pool);
  BeginPacking(Area, AreaFreeSpace(Files));
  Walk(0);
  EXPECT_EQ(Walked.ExtDescStart(), 0);
  EXPECT_FALSE(std::filesystem::exists(ListingHost(".$BE")));
  EXPECT_FALSE(std::filesystem::exists(ListingHost(".$B")));
  Walk(3);
  EXPECT_EQ(Walked.ExtDescStart(), 2);
  std::vector<ExtDescRecord> packed = Packed();
  ASSERT_EQ(packed.size(), 3u);
  std::vector<ExtDescRecord> disk = OnDisk();
  EXPECT_EQ(disk[0].Line(1), CountedString("Line Of Block 0"));
  ExpectPackedChain(packed, 0, disk, {0, 1});
  ExpectPackedChain(packed, 2, disk, {3});
}

// A chain whose first blocks are in place and whose next one is not makes
// the pack file in the middle of the chain: the blocks before it, treated
// and waiting to be written together, reach the .FBE before they are
// copied from it.
TEST_F(ExtDescTest, ThePackFileMadeInsideAChainCopiesItsTreatedBlocks) {
  Options.PackExtended = true;
  Options.FormatDescriptions = true;
  std::vector<ExtDescRecord> pool;
  for (int k = 0; k < 4; ++k) pool.push_back(MakeExtBlock("OWNER", {"LINE OF BLOCK " + std::to_string(k)}, -1));
  pool[0].SetNextBlock(1);
  pool[1].SetNextBlock(3);  // block 2 is dead: the chain's third block moves down
  OpenExtDesc(pool);
  BeginPacking(Area, AreaFreeSpace(Files));
  Walk(0);
  EXPECT_EQ(Walked.ExtDescStart(), 0);
  std::vector<ExtDescRecord> packed = Packed();
  ASSERT_EQ(packed.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("packed block " + std::to_string(k));
    EXPECT_EQ(packed[size_t(k)].Line(1), CountedString("Line Of Block " + std::to_string(k == 2 ? 3 : k)));
    EXPECT_EQ(packed[size_t(k)].NextBlock(), k == 2 ? -1 : k + 1);
  }
}

struct ChainEndCase {
  const char* Label;
  std::vector<std::pair<int, int32_t>> Links;  // block, its NextBlock
  int32_t Start;
  std::vector<int> Chain;
};

TEST_F(ExtDescTest, ChainEndsAtAPointerOutsideTheFileOrBackIntoItself) {
  const ChainEndCase cases[] = {
      {"next beyond the end", {{0, 1}, {1, 9}}, 0, {0, 1}},
      {"next at the block count", {{2, 6}}, 2, {2}},
      {"next below -1", {{4, -7}}, 4, {4}},
      {"block pointing at itself", {{2, 2}}, 2, {2}},
      {"loop back to the start", {{0, 1}, {1, 2}, {2, 0}}, 0, {0, 1, 2}},
      {"loop back to the middle", {{3, 4}, {4, 5}, {5, 4}}, 3, {3, 4, 5}},
  };
  Options.PackExtended = true;
  for (const ChainEndCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::vector<ExtDescRecord> pool = Pool(6);
    for (auto [block, next] : c.Links) pool[static_cast<size_t>(block)].SetNextBlock(next);
    CloseQuietly(Files.ExtDescFile);
    CloseQuietly(Area.Commit.PackFile);
    CloseQuietly(Area.Commit.Staged);
    FreshArea();
    std::filesystem::remove(ListingHost(".$B"));
    std::filesystem::remove(ListingHost(".$BE"));
    OpenExtDesc(pool);
    BeginPacking(Area, AreaFreeSpace(Files));
    Walk(c.Start);
    EXPECT_EQ(Walked.ExtDescStart(), 0);
    std::vector<ExtDescRecord> packed = Packed();
    EXPECT_EQ(packed.size(), c.Chain.size());
    ExpectPackedChain(packed, 0, pool, c.Chain);
  }
}

TEST_F(ExtDescTest, LoopingChainIsTreatedOnceAndLeftLinkedAsItWas) {
  Options.FormatDescriptions = true;
  std::vector<ExtDescRecord> blocks = {MakeExtBlock("A", {"ONE"}, 1), MakeExtBlock("B", {"TWO"}, 0)};
  OpenExtDesc(blocks);
  Walk(1);
  std::vector<ExtDescRecord> disk = OnDisk();
  ASSERT_EQ(disk.size(), 2u);
  EXPECT_EQ(disk[0].Line(1), CountedString("One"));
  EXPECT_EQ(disk[1].Line(1), CountedString("Two"));
  EXPECT_EQ(disk[0].NextBlock(), 1);
  EXPECT_EQ(disk[1].NextBlock(), 0);
}

TEST_F(ExtDescTest, ChainSharedByTwoRecordsIsStoredTwice) {
  Options.PackExtended = true;
  std::vector<ExtDescRecord> pool = Pool(6);
  pool[4].SetNextBlock(5);
  pool[5].SetNextBlock(4);  // and a loop, so the second walk must not see the first's marks
  OpenExtDesc(pool);
  BeginPacking(Area, AreaFreeSpace(Files));
  Walk(4);
  EXPECT_EQ(Walked.ExtDescStart(), 0);
  Walk(4);
  EXPECT_EQ(Walked.ExtDescStart(), 2);
  Walk(5);
  EXPECT_EQ(Walked.ExtDescStart(), 4);
  std::vector<ExtDescRecord> packed = Packed();
  ASSERT_EQ(packed.size(), 6u);
  ExpectPackedChain(packed, 0, pool, {4, 5});
  ExpectPackedChain(packed, 2, pool, {4, 5});
  ExpectPackedChain(packed, 4, pool, {5, 4});
}

TEST_F(ExtDescTest, FinishingThePackReplacesTheFileAndDropsTheTemporary) {
  Options.PackExtended = true;
  Options.StripColours = true;
  std::vector<ExtDescRecord> pool = Pool(10);
  pool[8].SetNextBlock(2);
  pool[8].SetLine(2, "|12red");
  OpenExtDesc(pool);
  BeginPacking(Area, AreaFreeSpace(Files));
  Walk(8);
  Walk(-1);
  Walk(9);  // the file's last block: nothing after the chains can be an upload under way
  FinishPacking(Area);
  CommitArea(Files, Area.Commit);
  EXPECT_FALSE(IsOpen(Files.ExtDescFile));
  EXPECT_FALSE(IsOpen(Area.Commit.PackFile));
  EXPECT_FALSE(testlib::HostFileExists(ListingHost(".$BE")));
  std::vector<ExtDescRecord> treated = pool;
  treated[8].SetLine(2, "red");
  std::vector<ExtDescRecord> disk = OnDisk();
  EXPECT_EQ(disk.size(), 3u);
  ExpectPackedChain(disk, 0, treated, {8, 2});
  ExpectPackedChain(disk, 2, treated, {9});
}

// Blocks after the last one a chain reaches may be an upload whose record
// is still to come: with no chain at all, every block stays, the partial
// one at the end too.
TEST_F(ExtDescTest, PackingAnEmptyListingLeavesTheBlocksAnUploadMayClaim) {
  Options.PackExtended = true;
  std::vector<ExtDescRecord> pool = Pool(4);
  OpenExtDesc(pool);
  std::string bytes = testlib::ReadBytes(ListingHost(".FBE")) + "tail";
  testlib::WriteBytes(ListingHost(".FBE"), bytes);
  BeginPacking(Area, AreaFreeSpace(Files));
  FinishPacking(Area);
  CommitArea(Files, Area.Commit);
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FBE")), bytes);
  EXPECT_FALSE(testlib::HostFileExists(ListingHost(".$BE")));
}

// A file left under the pack file's name is not this program's to empty.
TEST_F(ExtDescTest, ALeftoverPackFileIsRefusedAndKept) {
  Options.PackExtended = true;
  const std::string leftover(3 * ExtDescRecord::Size, 'x');
  testlib::WriteBytes(ListingHost(".$BE"), leftover);
  OpenExtDesc(Pool(2));
  EXPECT_EXIT(BeginPacking(Area, AreaFreeSpace(Files)), ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".$BE")), leftover);
}

TEST_F(ExtDescTest, WithoutPackingFinishingOnlyClosesTheFile) {
  Options.FormatDescriptions = true;
  OpenExtDesc(Pool(3));
  Walk(1);
  OnDisk();  // with the treated blocks written
  std::string before = testlib::ReadBytes(ListingHost(".FBE"));
  FinishPacking(Area);
  EXPECT_FALSE(IsOpen(Files.ExtDescFile));
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FBE")), before);
  EXPECT_FALSE(testlib::HostFileExists(ListingHost(".$BE")));
}

}  // namespace

struct WriteRunCase {
  const char* Label;
  std::vector<std::pair<int, int32_t>> Links;  // block, its NextBlock
  std::vector<int32_t> Starts;                 // the chains walked, in order
  std::vector<int> Formatted;                  // blocks whose text is already as /F leaves it
  int64_t Writes;                              // the changes the walks make
};

// Changed blocks that follow one another on disk go out in one write, those
// of later chains too; a block already formatted breaks the run and is not
// written. Blocks are read ahead a few at first, then a window at a time
// along the way a chain goes (onwards, or backwards), and a write does not
// reach over the edge of a window. The bytes are those of one write per
// block.
TEST_F(ExtDescTest, ChangedBlocksOneAfterAnotherAreWrittenInOneGo) {
  const WriteRunCase cases[] = {
      {"four in a row", {{0, 1}, {1, 2}, {2, 3}}, {0}, {}, 1},
      {"an unchanged block between", {{0, 1}, {1, 2}, {2, 3}}, {0}, {2}, 2},
      {"only the middle changed", {{0, 1}, {1, 2}}, {0}, {0, 2}, 1},
      // 0..7 read first, 9 alone, then 8 behind it: three windows
      {"crossing the file", {{0, 9}, {9, 1}, {1, 8}}, {0}, {}, 3},
      // 3..9, then 0..2 behind it
      {"backwards", {{3, 2}, {2, 1}, {1, 0}}, {3}, {}, 2},
      // 0..7 read first, then 8 and 9 after them
      {"ten in a row", {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}}, {0}, {}, 2},
      {"a loop back", {{4, 5}, {5, 6}, {6, 4}}, {4}, {}, 1},
      {"chains one after another", {{0, 1}, {2, 3}, {4, 5}}, {0, 2, 4, 6}, {}, 1},
      // chain i is i, 9 - i: 0..7 first, 9, then 8 behind it
      {"chains crossing the file", {{0, 9}, {1, 8}, {2, 7}, {3, 6}, {4, 5}}, {0, 1, 2, 3, 4}, {}, 3},
  };
  Options.FormatDescriptions = true;
  for (const WriteRunCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::vector<ExtDescRecord> pool;
    for (int k = 0; k < 10; ++k) pool.push_back(MakeExtBlock("OWNER", {"LINE OF BLOCK " + std::to_string(k)}, -1));
    for (auto [block, next] : c.Links) pool[static_cast<size_t>(block)].SetNextBlock(next);
    for (int k : c.Formatted) pool[static_cast<size_t>(k)].SetLine(1, "Line Of Block " + std::to_string(k));
    CloseQuietly(Files.ExtDescFile);
    FreshArea();
    OpenExtDesc(pool);
    std::vector<ExtDescRecord> expected = pool;
    std::vector<bool> reached(pool.size());
    for (int32_t start : c.Starts) {
      for (int32_t k = start; k >= 0 && !reached[size_t(k)]; k = pool[size_t(k)].NextBlock()) {
        reached[size_t(k)] = true;
        expected[size_t(k)].SetLine(1, "Line Of Block " + std::to_string(k));
      }
    }
    setenv("ZELK_FAULT", "count:/dev/null", 1);
    InitFaultInjection();
    int64_t before = FaultOperationCount();
    for (int32_t start : c.Starts) Walk(start);
    FinishPacking(Area);
    int64_t writes = FaultOperationCount() - before;
    unsetenv("ZELK_FAULT");
    InitFaultInjection();
    EXPECT_EQ(writes, c.Writes);
    std::vector<ExtDescRecord> disk = OnDisk();
    ASSERT_EQ(disk.size(), pool.size());
    for (size_t k = 0; k < pool.size(); ++k) EXPECT_EQ(disk[k].Bytes, expected[k].Bytes) << "block " << k;
  }
}

// Blocks are read ahead for later chains, and written back a while after
// they were treated. A block another program rewrote in between is left as
// that program wrote it; the blocks around it are written as treated, and a
// later chain through a block this program changed reads it as changed.
TEST_F(ExtDescTest, ABlockAnotherProgramRewroteMeanwhileIsNotWrittenOver) {
  Options.FormatDescriptions = true;
  std::vector<ExtDescRecord> pool;
  for (int k = 0; k < 6; ++k) pool.push_back(MakeExtBlock("OWNER", {"LINE " + std::to_string(k)}, -1));
  pool[0].SetNextBlock(1);
  pool[2].SetNextBlock(3);
  pool[3].SetNextBlock(4);
  pool[4].SetNextBlock(5);
  OpenExtDesc(pool);
  Walk(0);  // reads all six ahead
  RecordFile other;
  ASSERT_EQ(OpenRecordFile(other, AreaFileName(Files, ".FBE"), ExtDescRecord::Size), 0);
  ExtDescRecord newer = MakeExtBlock("OWNER", {"NEWER TEXT"}, -1);
  WriteExtDescRecord(other, 4, newer);
  CloseRecordFile(other);
  Walk(2);
  DescriptionChanges again = Walk(3);  // its blocks were treated by the walk from 2
  EXPECT_FALSE(again.Formatted);
  std::vector<ExtDescRecord> disk = OnDisk();
  ASSERT_EQ(disk.size(), 6u);
  EXPECT_EQ(disk[1].Line(1), CountedString("Line 1"));
  EXPECT_EQ(disk[3].Line(1), CountedString("Line 3"));
  EXPECT_EQ(disk[4].Bytes, newer.Bytes);
  EXPECT_EQ(disk[5].Line(1), CountedString("Line 5"));
}
