// Whole maintenance runs on small BBS directories: the listing and the
// extended descriptions as the program leaves them.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "maint/formatter_cases.h"
#include "testlib/bbs_builder.h"

using namespace testlib;

namespace {

struct OneArea {
  TestBbs Bbs;
  std::string Listing, ExtDesc;
  bool Fresh = false;  // the .FBE written a moment ago, as by a BBS at work

  explicit OneArea(uint16_t kbPerPoint = 0) {
    WriteStandardBbs(Bbs);
    if (kbPerPoint) WriteConfig(Bbs, "C:\\BBS\\", kbPerPoint);
    Listing = Bbs.Host("BBS/AREA1.FB");
    ExtDesc = Bbs.Host("BBS/AREA1.FBE");
  }
  void Write(const std::vector<FileRecord>& files, const std::vector<ExtDescRecord>& blocks = {}) {
    WriteRecords(Listing, files);
    if (Fresh) {
      WriteFreshRecords(ExtDesc, blocks);
    } else {
      WriteRecords(ExtDesc, blocks);
    }
  }
  std::vector<FileRecord> Files() const { return ReadRecords<FileRecord>(Listing); }
  std::vector<ExtDescRecord> Blocks() const { return ReadRecords<ExtDescRecord>(ExtDesc); }
  RunResult Run(const std::vector<std::string>& args) {
    RunResult run = RunZelk(Bbs, args);
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    return run;
  }
};

// The names of the listing, in order, without their filler blanks.
std::string NameOrder(const std::vector<FileRecord>& files) {
  std::string order;
  // Only the first character of each name is taken: D.ZIP, B.ZIP, E.ZIP give "DBE". The files of a
  // test must therefore differ in their first letter.
  for (const FileRecord& f : files) order += f.Name().Str().substr(0, 1);
  return order;
}

void SetStamp(const std::string& path, time_t when) {
  struct utimbuf times {
    when, when
  };
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

}  // namespace

// A few of the formatter's worked examples, run through /F: every row of
// the table is the unit test's; here it is the wiring that counts.
TEST(Maintenance, FormatterWorkedExamples) {
  // These must equal the table's inputs to the character, the two blanks at the end of the third
  // included.
  const std::string inputs[] = {"HELLO WORLD", "v1.0 of the bbs door", "o'neil's tools  "};
  std::vector<const FormatCase*> examples;
  for (const std::string& input : inputs) {
    for (const FormatCase& c : FormatterReferenceExamples()) {
      // The address of the table's own entry is kept, so the table must outlive this loop. An
      // input listed twice in it would be added twice and fail the size check below.
      if (c.Input == input) examples.push_back(&c);
    }
  }
  ASSERT_EQ(examples.size(), std::size(inputs)) << "an input is not in the formatter's table";
  OneArea area;
  std::vector<FileRecord> files;
  // The records share one name; since /F alone does not sort, results are matched to examples by
  // position.
  for (const FormatCase* c : examples) files.push_back(MakeFileRecord("A.ZIP", c->Input));
  area.Write(files);
  area.Run({"/F"});
  std::vector<FileRecord> after = area.Files();
  ASSERT_EQ(after.size(), files.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Description().Str(), examples[i]->Expected) << examples[i]->Input;
  }
}

// The order of the steps is fixed by the program, not by the command line: the runs below give the
// options in different orders.
TEST(Maintenance, DescriptionStepsRunFormatThenCapsThenStrip) {
  OneArea area;
  area.Write({MakeFileRecord("A.ZIP", "|15hello world"), MakeFileRecord("B.ZIP", "HELLO zip")});
  area.Run({"/CR", "/F"});
  // Formatting comes first: the letter behind the colour code is no word start.
  EXPECT_EQ(area.Files()[0].Description().Str(), "hello World");
  // If the formatter ran last, as the order of the options suggests, it would turn the capitals
  // back into "Hello Zip".
  area.Run({"/DU", "/F"});
  EXPECT_EQ(area.Files()[1].Description().Str(), "HELLO ZIP");
  // All three steps on one text: capitals hide what the formatter did to the letter behind each
  // code, and the codes |15 and |07 are gone at the end.
  area.Write({MakeFileRecord("A.ZIP", "|15hello |07world of dos")});
  area.Run({"/F", "/DU", "/CR"});
  EXPECT_EQ(area.Files()[0].Description().Str(), "HELLO WORLD OF DOS");
}

TEST(Maintenance, ExtendedLinesStopAtFirstEmptyLineOfEachBlock) {
  OneArea area;
  area.Write({MakeFileRecord("A.ZIP", "first", 0)}, {MakeExtBlock("A.ZIP", {"ONE LINE", "", "UNTOUCHED LINE"}, 1),
                                                     MakeExtBlock("A.ZIP", {"|09SECOND BLOCK", "more here"}, -1)});
  area.Run({"/F", "/CR"});
  std::vector<ExtDescRecord> blocks = area.Blocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].Line(1).Str(), "One Line");
  EXPECT_EQ(blocks[0].Line(2).Str(), "");
  EXPECT_EQ(blocks[0].Line(3).Str(), "UNTOUCHED LINE");
  EXPECT_EQ(blocks[1].Line(1).Str(), "Second Block");
  EXPECT_EQ(blocks[1].Line(2).Str(), "More Here");
  EXPECT_EQ(blocks[0].NextBlock(), 1);
}

TEST(Maintenance, PackingLaysChainsOutInListingOrder) {
  OneArea area;
  std::vector<ExtDescRecord> blocks;
  for (int k = 0; k < 13; ++k) blocks.push_back(MakeExtBlock("OLD", {"unused " + std::to_string(k)}, -1));
  // A's chain is 7 -> 3 -> 12; B shares it from 3; C points past the end;
  // D's chain 5 -> 99 ends at the bad pointer; E loops 9 -> 10 -> 9.
  blocks[7] = MakeExtBlock("A", {"a1"}, 3);
  blocks[3] = MakeExtBlock("A", {"a2"}, 12);
  blocks[12] = MakeExtBlock("A", {"a3"}, -1);
  blocks[5] = MakeExtBlock("D", {"d1"}, 99);
  blocks[9] = MakeExtBlock("E", {"e1"}, 10);
  blocks[10] = MakeExtBlock("E", {"e2"}, 9);
  blocks[7].Bytes[250] = 0xAB;  // a byte nobody interprets
  area.Write({MakeFileRecord("A.ZIP", "a", 7), MakeFileRecord("B.ZIP", "b", 3), MakeFileRecord("C.ZIP", "c", 13),
              MakeFileRecord("D.ZIP", "d", 5), MakeFileRecord("E.ZIP", "e", 9)},
             blocks);
  area.Run({"/E"});
  std::vector<FileRecord> files = area.Files();
  std::vector<ExtDescRecord> packed = area.Blocks();
  const std::vector<std::string> lines = {"a1", "a2", "a3", "a2", "a3", "d1", "e1", "e2"};
  ASSERT_EQ(packed.size(), lines.size());
  for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(packed[k].Line(1).Str(), lines[k]) << k;
  EXPECT_EQ(files[0].ExtDescStart(), 0);
  EXPECT_EQ(files[1].ExtDescStart(), 3);
  EXPECT_EQ(files[2].ExtDescStart(), -1);
  EXPECT_EQ(files[3].ExtDescStart(), 5);
  EXPECT_EQ(files[4].ExtDescStart(), 6);
  const int32_t next[] = {1, 2, -1, 4, -1, -1, 7, -1};
  for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(packed[k].NextBlock(), next[k]) << k;
  EXPECT_EQ(packed[0].Bytes[250], 0xAB);
  EXPECT_FALSE(HostFileExists(area.Bbs.Host("BBS/AREA1.$BE")));
}

// On a BBS quiet for a while every block no record reaches is dead: an
// empty listing leaves an empty .FBE. Blocks the BBS wrote a moment ago may
// be an upload whose record is still to come: they stay where they are,
// the chains packed around them, until a pack on a quiet BBS.
TEST(Maintenance, PackingDropsDeadBlocksOnAQuietBbsAndKeepsFreshOnesInPlace) {
  OneArea area;
  area.Write({}, {MakeExtBlock("X", {"left over"}, -1)});
  area.Run({"/E"});
  EXPECT_EQ(std::filesystem::file_size(area.ExtDesc), 0u);

  area.Fresh = true;
  area.Write({MakeFileRecord("A.ZIP", "a", 2)},
             {MakeExtBlock("X", {"fresh upload"}, -1), MakeExtBlock("Y", {"dead"}, -1), MakeExtBlock("A", {"a1"}, -1)});
  RunResult fresh = area.Run({"/E"});
  EXPECT_NE(fresh.Output.find("2 unreferenced blocks kept: the BBS wrote them lately"), std::string::npos)
      << fresh.Output;
  std::vector<ExtDescRecord> blocks = area.Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].Line(1).Str(), "fresh upload");
  EXPECT_EQ(blocks[1].Line(1).Str(), "dead");
  EXPECT_EQ(blocks[2].Line(1).Str(), "a1");
  EXPECT_EQ(area.Files()[0].ExtDescStart(), 2);

  SetBackModified(area.ExtDesc, 3600);
  area.Run({"/E"});
  ASSERT_EQ(area.Blocks().size(), 1u);
  EXPECT_EQ(area.Blocks()[0].Line(1).Str(), "a1");
  EXPECT_EQ(area.Files()[0].ExtDescStart(), 0);
  EXPECT_FALSE(HostFileExists(area.Bbs.Host("BBS/AREA1.$BE")));
}

TEST(Maintenance, InvalidStartPointerRepairedByFormattingAlone) {
  OneArea area;
  area.Write({MakeFileRecord("A.ZIP", "a", 1), MakeFileRecord("B.ZIP", "b", -7)}, {MakeExtBlock("A", {"x"}, -1)});
  area.Run({"/F"});
  EXPECT_EQ(area.Files()[0].ExtDescStart(), -1);
  EXPECT_EQ(area.Files()[1].ExtDescStart(), -1);
}

TEST(Maintenance, FileChecksRefreshFromDisk) {
  // Three KB per point: the 10240 bytes of present.zip are 10 KB, and 10 / 3 rounds down to 3
  // points.
  OneArea area(3);
  // The names on disk are in lower case and those in the records in upper case, so the checks must
  // find a file whatever its case.
  std::string files = area.Bbs.Host("FILES/");
  WriteBytes(files + "present.zip", std::string(10240, 'x'));
  SetStamp(files + "present.zip", 951868801);  // 2000-03-01 00:00:01, odd second
  WriteBytes(files + "locked.zip", std::string(5000, 'x'));
  ASSERT_EQ(chmod((files + "locked.zip").c_str(), 0444), 0);
  FileRecord present = MakeFileRecord(BlankFilled("PRESENT.ZIP"), "p", -1, 1);
  // Bit 0x10 must go because the file is on disk, while 0x04 beside it must survive; the run may
  // change only the one bit.
  present.SetFlags(0x10 | 0x04);
  FileRecord locked = MakeFileRecord(BlankFilled("LOCKED.ZIP"), "l", -1, 2);
  locked.SetFlags(0x10);
  FileRecord gone = MakeFileRecord(BlankFilled("GONE.ZIP"), "g", -1, 3);
  // The missing file keeps its points, size and flag: without a file there is nothing to refresh
  // them from.
  gone.SetPoints(9);
  area.Write({present, locked, gone});
  area.Run({"/CO", "/CS", "/CD", "/CP"});
  std::vector<FileRecord> after = area.Files();
  EXPECT_EQ(after[0].Flags(), 0x04);
  EXPECT_EQ(after[0].FileSize(), 10240);
  EXPECT_EQ(after[0].FileDate(), 951868800u);
  EXPECT_EQ(after[0].Points(), 3);
  // A read-only file is on disk, but it does not open for the other checks.
  EXPECT_EQ(after[1].Flags(), 0x00);
  EXPECT_EQ(after[1].FileSize(), 2);
  EXPECT_EQ(after[2].Flags(), 0x10);
  EXPECT_EQ(after[2].FileSize(), 3);
  EXPECT_EQ(after[2].Points(), 9);
}

// Points come from the length on disk in whole KB, rounded down: 1023 bytes at 1 KB a point give
// 0, 1024 give 1, and 10240 at 3 KB give 3. A rate of 0 leaves the 7 already in the record. The
// recorded size of 55 is neither used nor, without /CS, updated.
TEST(Maintenance, PointsFollowTheDiskWithoutSizes) {
  struct Case {
    uint16_t KbPerPoint;
    size_t Length;
    uint16_t Points;
  } cases[] = {{1, 1023, 0}, {1, 1024, 1}, {3, 10240, 3}, {0, 4096, 7}};
  for (const Case& c : cases) {
    OneArea area(c.KbPerPoint);
    WriteBytes(area.Bbs.Host("FILES/f.zip"), std::string(c.Length, 'x'));
    FileRecord f = MakeFileRecord(BlankFilled("F.ZIP"), "f", -1, 55);
    f.SetPoints(7);
    area.Write({f});
    area.Run({"/CP"});
    EXPECT_EQ(area.Files()[0].Points(), c.Points) << c.Length << " bytes, " << c.KbPerPoint;
    EXPECT_EQ(area.Files()[0].FileSize(), 55);
  }
}

// The digit picks the key (0 name, 1 size, 2 date, 3 downloads), the sign the direction. The order
// of equal keys is part of the result: a stable sort by size would give BDACE, not DBEAC, so
// another sorting method fails here.
TEST(Maintenance, SortByEachFieldInBothOrders) {
  struct Case {
    const char* Option;
    const char* Order;
  } cases[] = {
      // Sizes 5, 3, 5, 3, 5: equal keys come out as the partitioning leaves them.
      {"/S:1,+", "DBEAC"},
      {"/S:1,-", "CEADB"},
      {"/S:0,+", "ABCDE"},
      {"/S:0,-", "EDCBA"},
      // Dates: C from 2038-01-19 03:14:08 on counts as negative.
      {"/S:2,+", "CBEDA"},
      {"/S:2,-", "ADEBC"},
      // Downloads compare without sign.
      {"/S:3,+", "BCEAD"},
      {"/S:3,-", "DAECB"},
  };
  for (const Case& c : cases) {
    OneArea area;
    const int32_t sizes[] = {5, 3, 5, 3, 5};
    // Read as a signed number, 0x80000000 is the lowest of all, hence C first in "CBEDA"; without
    // sign it would come last.
    const uint32_t dates[] = {900, 200, 0x80000000u, 700, 300};
    // 40000 and 65535 would be negative as signed 16-bit numbers and put A and D first; without
    // sign they come last, as in "BCEAD".
    const uint16_t downloads[] = {40000, 1, 2, 65535, 3};
    std::vector<FileRecord> files;
    for (int k = 0; k < 5; ++k) {
      FileRecord f = MakeFileRecord(std::string(1, static_cast<char>('A' + k)) + ".ZIP", "d", -1, sizes[k]);
      f.SetFileDate(dates[k]);
      f.SetDownloads(downloads[k]);
      // Ties the byte to the name: A carries 0xC0, B 0xC1 and so on, so the check after the run
      // shows that whole records moved and not just their known fields.
      f.Bytes[130] = static_cast<uint8_t>(0xC0 + k);  // bytes nobody interprets
      files.push_back(f);
    }
    area.Write(files);
    area.Run({c.Option});
    std::vector<FileRecord> after = area.Files();
    EXPECT_EQ(NameOrder(after), c.Order) << c.Option;
    for (const FileRecord& f : after) EXPECT_EQ(f.Bytes[130], 0xC0 + (f.Name().At(1) - 'A'));
    EXPECT_FALSE(HostFileExists(area.Bbs.Host("BBS/AREA1.$B")));
  }
}

TEST(Maintenance, BlankFilledNamesSortShorterFirst) {
  OneArea area;
  area.Write({MakeFileRecord(BlankFilled("FILEA.ZIP"), "a"), MakeFileRecord(BlankFilled("FILE.ZIP"), "b")});
  // /S without a field sorts by name. The longer name is written first, so an unsorted listing
  // fails.
  area.Run({"/S"});
  EXPECT_EQ(area.Files()[0].Name().Str(), BlankFilled("FILE.ZIP"));
}

TEST(Maintenance, SortLimitIs3999Records) {
  for (int count : {3999, 4000}) {
    OneArea area;
    std::vector<FileRecord> files;
    // Names count down, from F3999.ZIP or F4000.ZIP to F1.ZIP, so neither listing is in order
    // before the run.
    for (int k = 0; k < count; ++k) files.push_back(MakeFileRecord("F" + std::to_string(count - k) + ".ZIP", "x"));
    area.Write(files);
    RunResult run = area.Run({"/S"});
    std::vector<FileRecord> after = area.Files();
    ASSERT_EQ(after.size(), static_cast<size_t>(count));
    bool sorted = std::is_sorted(after.begin(), after.end(),
                                 [](const FileRecord& a, const FileRecord& b) { return a.Name() < b.Name(); });
    // Checked both ways: at 4000 records the listing must stay unsorted, though the run still ends
    // with exit code 0 and loses no record.
    EXPECT_EQ(sorted, count == 3999) << count;
    // Too long a listing is no lack of space: no error line.
    EXPECT_EQ(run.Output.find("Not enough free disk space"), std::string::npos);
  }
}

TEST(Maintenance, OneRecordIsRewrittenInPlace) {
  OneArea area;
  area.Write({MakeFileRecord("ONLY.ZIP", "one")});
  std::string before = ReadBytes(area.Listing);
  struct stat old {};
  ASSERT_EQ(stat(area.Listing.c_str(), &old), 0);
  // Keep the old inode alive so that the new file cannot reuse its number.
  std::string keep = area.Bbs.Host("keep.lnk");
  ASSERT_EQ(link(area.Listing.c_str(), keep.c_str()), 0);
  area.Run({"/S"});
  struct stat now {};
  ASSERT_EQ(stat(area.Listing.c_str(), &now), 0);
  // The BBS holds the listing open: it is written over, never replaced.
  EXPECT_EQ(now.st_ino, old.st_ino);
  EXPECT_EQ(ReadBytes(area.Listing), before);
  EXPECT_FALSE(HostFileExists(area.Bbs.Host("BBS/AREA1.$B")));
}

TEST(Maintenance, NoActionOptionLeavesFilesByteForByte) {
  OneArea area;
  FileRecord f = MakeFileRecord("|15lower.zip", "|09mixed Case desc", 0, 12);
  // Each of these bytes holds its own offset, so a shifted or cleared byte shows.
  for (size_t k = 121; k < 145; ++k) f.Bytes[k] = static_cast<uint8_t>(k);
  ExtDescRecord b = MakeExtBlock("X", {"|09line"}, 5);
  // Pointers 5 and 77 lead past the single block. Formatting would repair the 77, but neither
  // option here is an action, so even bad values must stay.
  area.Write({f, MakeFileRecord("B.ZIP", "b", 77)}, {b});
  // A partial record at the end survives too.
  WriteBytes(area.Listing, ReadBytes(area.Listing) + "tail");
  // Read after the tail was added, so the four stray bytes are part of the comparison.
  std::string listing = ReadBytes(area.Listing), ext = ReadBytes(area.ExtDesc);
  area.Run({"/R", "/DX"});
  EXPECT_EQ(ReadBytes(area.Listing), listing);
  EXPECT_EQ(ReadBytes(area.ExtDesc), ext);
}

TEST(Maintenance, RuntimeErrorPartWayLeavesTheStatusScreen) {
  TestBbs bbs;
  AreaSpec first;
  first.Name = "|12First |14area";
  AreaSpec second;
  second.Name = "Second area";
  second.ListingName = "AREA2";
  WriteStandardBbs(bbs, {first, second});
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{MakeFileRecord("A.ZIP", "a")});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  // Three records against the first area's one: had this area's records been started on, the
  // record line would count to 3 instead of showing 1/1.
  WriteRecords(bbs.Host("BBS/AREA2.FB"),
               std::vector<FileRecord>{MakeFileRecord("B.ZIP", "b"), MakeFileRecord("C.ZIP", "c"),
                                       MakeFileRecord("LAST.ZIP", "c")});
  WriteRecords(bbs.Host("BBS/AREA2.FBE"), std::vector<ExtDescRecord>{});
  // Written in lower case, while the program reports it as AREA2.$B: the clash must be found
  // whatever the case of the host name.
  WriteBytes(bbs.Host("BBS/area2.$b"), "left over from an interrupted run");
  RunResult run = RunZelk(bbs, {"/S", "/F"});
  EXPECT_EQ(run.ExitCode, 5) << run.Output;
  const std::vector<uint8_t>& d = run.Dump;
  // 25 rows of 80 cells, each a character and an attribute, take 4000 bytes; the dump has two
  // more. The checks below index into it, hence the ASSERT.
  ASSERT_EQ(d.size(), 4002u);
  EXPECT_EQ(ScreenText(d, 17, 11, 68), "Second area");
  // CellAttr and CellChar take the column first and then the row, ScreenText the row first and
  // then the column: this is the start of the text checked one line above.
  EXPECT_EQ(CellAttr(d, 11, 17), 0x0F);
  EXPECT_EQ(ScreenText(d, 18, 37, 8), "AREA2");
  EXPECT_EQ(ScreenText(d, 18, 11, 11), "    2/2");
  // The leftover is refused before the area's first record is read: the
  // record line still shows the first area's last record.
  EXPECT_EQ(ScreenText(d, 19, 11, 11), "    1/1");
  EXPECT_EQ(ScreenText(d, 19, 37, 12), "A.ZIP");
  EXPECT_EQ(ScreenText(d, 21, 66, 3), "100");
  EXPECT_EQ(ScreenText(d, 22, 66, 3), "100");
  EXPECT_EQ(CellChar(d, 23, 11), 0xFE);  // sort mark
  EXPECT_EQ(CellChar(d, 78, 10), 0xFE);  // format mark
  EXPECT_EQ(CellChar(d, 23, 10), 0xFA);  // no pack mark
  EXPECT_EQ(ScreenText(d, 8, 19, 10), "[0-2]");
  bool found = false;
  for (int row = 1; row <= 25; ++row) {
    // The row of the message is not fixed here, so all 25 are searched, but it must begin in the
    // first column.
    found |= ScreenText(d, row).find("Runtime error 5: access denied: C:\\BBS\\AREA2.$B") == 0;
  }
  EXPECT_TRUE(found) << run.Output;
  // The listing of the failed area is untouched, the leftover too.
  EXPECT_EQ(ReadRecords<FileRecord>(bbs.Host("BBS/AREA2.FB")).size(), 3u);
  EXPECT_EQ(ReadBytes(bbs.Host("BBS/area2.$b")), "left over from an interrupted run");
}

TEST(Maintenance, AreaRangeAndCdRomRules) {
  TestBbs bbs;
  std::vector<AreaSpec> specs(3);
  for (int k = 0; k < 3; ++k) specs[k].ListingName = "AREA" + std::to_string(k + 1);
  // This bit makes the third area a CD-ROM one, which is passed over unless /R is given.
  specs[2].Flags = 0x08;
  WriteStandardBbs(bbs, specs);
  for (int k = 1; k <= 3; ++k) {
    WriteRecords(bbs.Host("BBS/AREA" + std::to_string(k) + ".FB"),
                 std::vector<FileRecord>{MakeFileRecord("A.ZIP", "lower case")});
    WriteRecords(bbs.Host("BBS/AREA" + std::to_string(k) + ".FBE"), std::vector<ExtDescRecord>{});
  }
  // Reads the listing anew at each call, so it tells the state after the latest run.
  auto description = [&](int k) {
    return ReadRecords<FileRecord>(bbs.Host("BBS/AREA" + std::to_string(k) + ".FB"))[0].Description().Str();
  };
  // Area numbers count from 0, so 1-1 means the second area alone, whose listing is AREA2.
  RunResult run = RunZelk(bbs, {"/F", "/#:1-1"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(description(1), "lower case");
  EXPECT_EQ(description(2), "Lower Case");
  EXPECT_EQ(description(3), "lower case");
  run = RunZelk(bbs, {"/F"});
  EXPECT_EQ(description(1), "Lower Case");
  EXPECT_EQ(description(3), "lower case");  // CD-ROM areas are skipped by default
  run = RunZelk(bbs, {"/F", "/R"});
  EXPECT_EQ(description(3), "Lower Case");
}
