// FILES.BBS imports through the real program: the listing, the extended
// descriptions, the index and the lists as the run leaves them.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bbsdata/file_index.h"
#include "testlib/bbs_builder.h"

using namespace testlib;

namespace {

// Kept unsigned, -86400 wraps to 4294880896. Records get it when the file is missing or does not
// open.
constexpr uint32_t NoFileDate = 0xFFFEAE80;  // an all-zero DOS date: -86400

// A BBS in a temporary tree with one listing, one extended description file and one file directory
// per area, the first two empty at the start. Areas are numbered from 1 in these methods, but from
// 0 in the index records. A test writes files and lists, calls Run, then reads the data files back
// from disk, so each read shows the state at that moment.
struct ImportBbs {
  TestBbs Bbs;

  explicit ImportBbs(int areas = 1) {
    std::vector<AreaSpec> specs(static_cast<size_t>(areas));
    for (int k = 0; k < areas; ++k) {
      specs[size_t(k)].ListingName = "AREA" + std::to_string(k + 1);
      specs[size_t(k)].FilePath = "C:\\FILES" + std::to_string(k + 1) + "\\";
    }
    WriteStandardBbs(Bbs, specs);
    for (int k = 1; k <= areas; ++k) {
      WriteRecords(Listing(k), std::vector<FileRecord>{});
      WriteRecords(ExtDesc(k), std::vector<ExtDescRecord>{});
      // The directory must exist before List and File write into it, and an area that gets no list
      // still has one.
      std::filesystem::create_directories(Bbs.Host("FILES" + std::to_string(k)));
    }
  }
  std::string Listing(int k = 1) const { return Bbs.Host("BBS/AREA" + std::to_string(k) + ".FB"); }
  std::string ExtDesc(int k = 1) const { return Bbs.Host("BBS/AREA" + std::to_string(k) + ".FBE"); }
  std::string Index() const { return Bbs.Host("BBS/FILES.IDX"); }
  std::string InArea(const std::string& name, int k = 1) const {
    return Bbs.Host("FILES" + std::to_string(k) + "/" + name);
  }
  void List(const std::string& text, const std::string& name = "FILES.BBS", int k = 1) {
    WriteList(Bbs, "FILES" + std::to_string(k) + "/" + name, text);
  }
  // The content is a run of x, so a test can tell later that the file was left as it was.
  void File(const std::string& name, size_t size = 10, int k = 1) {
    WriteBytes(InArea(name, k), std::string(size, 'x'));
  }
  std::vector<FileRecord> Files(int k = 1) const { return ReadRecords<FileRecord>(Listing(k)); }
  std::vector<ExtDescRecord> Blocks(int k = 1) const { return ReadRecords<ExtDescRecord>(ExtDesc(k)); }
  // The first record is the header, so names start at position 1 and a standard BBS with two
  // imports gives three records.
  std::vector<IndexRecord> IndexRecords() const { return ReadRecords<IndexRecord>(Index()); }
  // A wrong exit code is recorded but does not stop the test, so the checks after it still show
  // what the run left. Tests that expect a run-time error pass its number.
  RunResult Run(const std::vector<std::string>& args, int exitCode = 0) {
    RunResult run = RunZelk(Bbs, args);
    EXPECT_EQ(run.ExitCode, exitCode) << run.Output;
    return run;
  }
};

// The result has five elements whatever the block holds; unused lines come back as empty strings,
// so expected values must list them too.
std::vector<std::string> Lines(const ExtDescRecord& block) {
  std::vector<std::string> lines;
  for (int k = 1; k <= 5; ++k) lines.push_back(block.Line(k).Str());
  return lines;
}

// Keeps the order of the listing, and the names are in their stored form, with the part before the
// dot filled with blanks to eight characters.
std::vector<std::string> Names(const std::vector<FileRecord>& files) {
  std::vector<std::string> names;
  for (const FileRecord& f : files) names.push_back(f.Name().Str());
  return names;
}

// The lines of an entry's extended description, following its chain.
std::vector<std::string> ChainLines(const std::vector<ExtDescRecord>& blocks, int32_t start) {
  // A start of -1 gives no lines at all. Otherwise the count is a multiple of five, the empty
  // lines of the last block included.
  std::vector<std::string> lines;
  for (int32_t p = start; p >= 0 && p < int32_t(blocks.size()); p = blocks[size_t(p)].NextBlock()) {
    for (const std::string& line : Lines(blocks[size_t(p)])) lines.push_back(line);
    // A chain that leads back into itself would never reach -1, so the walk gives up once it has
    // more than 100000 lines.
    if (lines.size() > 100000) break;
  }
  return lines;
}

TEST(Import, TwoEntryLinesAndNothingElse) {
  ImportBbs bbs;
  bbs.File("A.ZIP", 1500);
  bbs.File("B.ZIP", 20);
  struct utimbuf stamp {
    1000000000, 1000000001
  };  // 2001-09-09 01:46:41, odd seconds go down
  utime(bbs.InArea("A.ZIP").c_str(), &stamp);
  // The second line has two blanks before its description, blanks behind it and no line end: all
  // the blanks must go, and the last entry must still be read.
  bbs.List("A.ZIP The first file\r\nB.ZIP  second one   ");
  bbs.Run({"/I"});
  std::vector<FileRecord> files = bbs.Files();
  ASSERT_EQ(files.size(), 2u);
  const FileRecord& a = files[0];
  EXPECT_EQ(a.Name().Str(), "A       .ZIP");
  EXPECT_EQ(a.Description().Str(), "The first file");
  EXPECT_EQ(a.ExtDescStart(), -1);
  EXPECT_EQ(a.FileSize(), 1500);
  EXPECT_EQ(a.FileDate(), 1000000000u);
  EXPECT_EQ(a.Flags(), 0x0C);
  EXPECT_EQ(a.Points(), 0);
  EXPECT_EQ(a.Downloads(), 0);
  EXPECT_EQ(a.Uploader().Str(), "ZELK");
  // The run stamps the record from the clock, so the time can only be compared within a margin:
  // more than five seconds between the stamp and this line fails the test.
  EXPECT_NEAR(double(a.UploadDate()), double(time(nullptr)), 5.0);  // TZ=UTC
  FileRecord zeroed;                                                // every byte not named is zero
  zeroed.SetName(a.Name());
  zeroed.SetDescription(a.Description());
  zeroed.SetExtDescStart(-1);
  zeroed.SetFileSize(1500);
  // The upload date is copied from the record itself because it cannot be known beforehand; the
  // check above has already bounded it. The comparison of all bytes then catches anything written
  // to a field not set here.
  zeroed.SetUploadDate(a.UploadDate());
  zeroed.SetFileDate(a.FileDate());
  zeroed.SetFlags(0x0C);
  zeroed.SetUploader(CountedString("ZELK"));
  EXPECT_EQ(a.Bytes, zeroed.Bytes);
  EXPECT_EQ(files[1].Name().Str(), "B       .ZIP");
  EXPECT_EQ(files[1].Description().Str(), "second one");
  EXPECT_TRUE(bbs.Blocks().empty());
  std::vector<IndexRecord> index = bbs.IndexRecords();
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[1].Name().Str(), "A       .ZIP");
  EXPECT_EQ(index[2].Name().Str(), "B       .ZIP");
  EXPECT_FALSE(HostFileExists(bbs.InArea("FILES.BBS")));
}

TEST(Import, ContinuationLinesMakeChainedBlocks) {
  ImportBbs bbs;
  for (const char* name : {"THREE.ZIP", "SEVEN.ZIP", "NONE.ZIP", "FIVE.ZIP"}) bbs.File(name);
  // The four markers |, +, : and > are all used, with blanks before and after some of them.
  // SEVEN.ZIP needs a second block, and FIVE.ZIP has a marker with nothing behind it, which must
  // still take up a line.
  bbs.List(
      "THREE.ZIP three lines\r\n"
      "   |   first, blanks around the marker\r\n"
      "+second\r\n"
      ":  third\r\n"
      "SEVEN.ZIP seven lines\r\n"
      ">1\r\n|2\r\n|3\r\n|4\r\n|5\r\n|6\r\n|" +
      std::string(60, 'x') +
      "\r\n"
      "NONE.ZIP none\r\n"
      "FIVE.ZIP five\r\n|a\r\n|b\r\n|\r\n|d\r\n|e\r\n");
  bbs.Run({"/I"});
  std::vector<FileRecord> files = bbs.Files();
  std::vector<ExtDescRecord> blocks = bbs.Blocks();
  ASSERT_EQ(files.size(), 4u);
  // One block for THREE.ZIP, two for SEVEN.ZIP, none for NONE.ZIP and one for FIVE.ZIP, appended
  // in the order of the list. That fixes the start numbers checked below at 0, 1, -1 and 3.
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(files[0].ExtDescStart(), 0);
  EXPECT_EQ(Lines(blocks[0]), (std::vector<std::string>{"first, blanks around the marker", "second", "third", "", ""}));
  EXPECT_EQ(blocks[0].NextBlock(), -1);
  EXPECT_EQ(blocks[0].OwnerName().Str(), "THREE   .ZIP");
  EXPECT_EQ(files[1].ExtDescStart(), 1);
  EXPECT_EQ(Lines(blocks[1]), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(blocks[1].NextBlock(), 2);
  // The line of 60 characters is cut to the 45 that a block's line holds; the rest is not carried
  // over to the next line.
  EXPECT_EQ(Lines(blocks[2]), (std::vector<std::string>{"6", std::string(45, 'x'), "", "", ""}));
  EXPECT_EQ(blocks[2].NextBlock(), -1);
  EXPECT_EQ(files[2].ExtDescStart(), -1);
  EXPECT_EQ(files[3].ExtDescStart(), 3);
  // The empty third line keeps its place, so d and e are not moved up.
  EXPECT_EQ(Lines(blocks[3]), (std::vector<std::string>{"a", "b", "", "d", "e"}));
  // Created blocks are zero apart from the owner, the lines and the link.
  ExtDescRecord zeroed;
  zeroed.SetOwnerName(CountedString("THREE   .ZIP"));
  for (int k = 1; k <= 3; ++k) zeroed.SetLine(k, blocks[0].Line(k));
  zeroed.SetNextBlock(-1);
  EXPECT_EQ(blocks[0].Bytes, zeroed.Bytes);
}

// The blanks after a marker go, so a list indents an extended line with
// non-breaking blanks (byte 255); at the start of the line they are
// stored as blanks, anywhere else as they are.
TEST(Import, NonBreakingBlanksIndentAnExtendedLine) {
  ImportBbs bbs;
  bbs.File("ART.ZIP");
  // The last literal is split because a hex escape takes in every hex digit that follows, and b is
  // one. The middle line consists of a single byte 255 and must come out as one blank, not as an
  // empty line.
  bbs.List(
      "ART.ZIP indented lines\r\n| \xff\xff\xffthree in\r\n|\xff\r\n| a\xff"
      "b\r\n");
  bbs.Run({"/I"});
  std::vector<ExtDescRecord> blocks = bbs.Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(Lines(blocks[0]), (std::vector<std::string>{"   three in", " ",
                                                        "a\xff"
                                                        "b",
                                                        "", ""}));
}

TEST(Import, HundredsOfContinuationLinesKeepOneChain) {
  ImportBbs bbs;
  bbs.File("LONG.ZIP");
  bbs.File("AFTER.ZIP");
  std::string list = "LONG.ZIP many lines\n";
  // At five lines a block, 703 lines fill 140 blocks and three lines of another. The entry after
  // it then shows that the next chain starts behind all of them, at block 141.
  for (int i = 1; i <= 703; ++i) list += "| line " + std::to_string(i) + "\n";
  list += "AFTER.ZIP after\n|one\n";
  bbs.List(list);
  bbs.Run({"/I"});
  std::vector<FileRecord> files = bbs.Files();
  std::vector<ExtDescRecord> blocks = bbs.Blocks();
  ASSERT_EQ(files.size(), 2u);
  ASSERT_EQ(blocks.size(), 141u + 1u);
  std::vector<std::string> lines = ChainLines(blocks, files[0].ExtDescStart());
  ASSERT_EQ(lines.size(), 705u);  // 141 blocks, the last with two empty lines
  for (int i = 1; i <= 703; ++i) EXPECT_EQ(lines[size_t(i - 1)], "line " + std::to_string(i));
  // With nothing else appending, the blocks of the chain lie one after another, so each link is
  // the block's own number plus one.
  for (int32_t p = 0; p < 140; ++p) EXPECT_EQ(blocks[size_t(p)].NextBlock(), p + 1);
  EXPECT_EQ(blocks[140].NextBlock(), -1);
  EXPECT_EQ(ChainLines(blocks, files[1].ExtDescStart())[0], "one");
}

// Each kind of line that makes no entry is followed by a continuation line. If one of those were
// kept, it would turn up in the chain of OK.ZIP, the only entry imported, or as a block of its
// own.
TEST(Import, RejectedEntriesAndOtherLinesSkipTheirContinuationLines) {
  ImportBbs bbs;
  bbs.File("OK.ZIP");
  bbs.File("DUP.ZIP");
  // The index name is in lower case and not filled with blanks, yet DUP.ZIP in the list must be
  // found as a duplicate of it.
  WriteIndex(bbs.Bbs, 1, {{"dup.zip", 4}});
  bbs.List(
      "+FIRST.ZIP starts with a marker\r\n|under the first line\r\n"
      "MISSING.ZIP not on disk\r\n|under missing\r\n"
      "DUP.ZIP in the index already\r\n|under dup\r\n"
      "This line names no file\r\n|under no file\r\n"
      "\r\n|under an empty line\r\n"
      "OK.ZIP kept\r\n|its own line\r\n");
  bbs.Run({"/I"});
  std::vector<FileRecord> files = bbs.Files();
  ASSERT_EQ(Names(files), std::vector<std::string>{"OK      .ZIP"});
  EXPECT_EQ(ChainLines(bbs.Blocks(), files[0].ExtDescStart()),
            (std::vector<std::string>{"its own line", "", "", "", ""}));
  EXPECT_EQ(bbs.IndexRecords().size(), 3u);  // header, dup.zip, OK.ZIP
}

// Every entry passed over is named with its list and line, in the report on
// standard error and in the JSON file: a run from cron keeps no screen. An
// entry naming a list (this one or another FILES.BB?) is passed over even
// under /IM, so the list never lists itself and is then deleted.
TEST(Import, PassedOverEntriesAreNamedWithTheirListAndLine) {
  for (bool importMissing : {false, true}) {
    SCOPED_TRACE(importMissing ? "/IM" : "without /IM");
    ImportBbs bbs;
    bbs.File("OK.ZIP");
    bbs.File("DUP.ZIP");
    WriteIndex(bbs.Bbs, 1, {{"dup.zip", 4}});
    bbs.List(
        "OK.ZIP kept\r\n|its own line\r\n"
        "MISSING.ZIP not on disk\r\n"
        "DUP.ZIP in the index already\r\n"
        "*.ZIP a wildcard\r\n"
        "files.bbs Description File\r\n"
        "FILES.BB1 the other list\r\n");
    bbs.List("Second list\r\ndup.zip listed already\r\n", "FILES.BB1");
    std::string reportPath = bbs.Bbs.Root + "/report.json";
    std::vector<std::string> args{"/I", "--report=" + reportPath};
    // Under /IM a missing file becomes a record, so the only differences between the two rounds
    // are one more name in the listing and one entry fewer passed over.
    if (importMissing) args.push_back("/IM");
    RunResult run = bbs.Run(args);
    std::vector<std::string> names = Names(bbs.Files());
    std::vector<std::string> expectedNames{"OK      .ZIP"};
    if (importMissing) expectedNames.push_back("MISSING .ZIP");
    EXPECT_EQ(names, expectedNames);
    EXPECT_FALSE(HostFileExists(bbs.InArea("FILES.BBS")));
    EXPECT_FALSE(HostFileExists(bbs.InArea("FILES.BB1")));

    // Reason is the word used in both reports; Words is the explanation that appears only in the
    // text output, not in the JSON entry.
    struct Entry {
      const char* List;
      int Line;
      const char* Name;
      const char* Reason;
      const char* Words;
    };
    std::vector<Entry> expected{
        {"FILES.BBS", 4, "DUP.ZIP", "duplicate", "a file of that name is listed already"},
        {"FILES.BBS", 5, "*.ZIP", "refused", "the name is not one plain file of the directory"},
        {"FILES.BBS", 6, "files.bbs", "list", "it names a list the import reads and deletes"},
        {"FILES.BBS", 7, "FILES.BB1", "list", "it names a list the import reads and deletes"},
        {"FILES.BB1", 2, "dup.zip", "duplicate", "a file of that name is listed already"},
    };
    if (!importMissing) {
      expected.insert(expected.begin(), {"FILES.BBS", 3, "MISSING.ZIP", "missing", "no such file in the directory"});
    }
    nlohmann::json report = nlohmann::json::parse(ReadBytes(reportPath));
    const nlohmann::json& passed = report["areas"][0]["passed_over"];
    // With the sizes equal and each expected entry found, nothing else can have been reported. The
    // order of the entries is left unchecked.
    ASSERT_EQ(passed.size(), expected.size()) << passed.dump();
    for (const Entry& e : expected) {
      SCOPED_TRACE(e.Name);
      nlohmann::json entry{{"list", e.List}, {"line", e.Line}, {"name", e.Name}, {"reason", e.Reason}};
      EXPECT_NE(std::find(passed.begin(), passed.end(), entry), passed.end()) << passed.dump();
      std::string line = std::string("  ") + e.List + " line " + std::to_string(e.Line) + ": " + e.Name +
                         " passed over (" + e.Reason + ": " + e.Words + ")\n";
      EXPECT_NE(run.Output.find(line), std::string::npos) << run.Output;
    }
    // The wildcard and the two entries that name a list: the reason "list" is counted under
    // refused too.
    EXPECT_EQ(report["areas"][0]["changed"]["refused"], 3);
    // DUP.ZIP from one list and dup.zip from the other, both matched by the same index record.
    EXPECT_EQ(report["totals"]["duplicates"], 2);
  }
}

TEST(Import, MissingFilesUnderIM) {
  ImportBbs bbs;
  WriteIndex(bbs.Bbs, 1, {{"DUP.ZIP", 0}});
  // A continuation line holding a dotted word is still no entry, under a
  // rejected entry as under any other.
  bbs.List(
      "+FIRST.ZIP marker first\r\n|v1.0 under it\r\nDUP.ZIP listed\r\n|v2.0 release\r\n"
      "GONE.ZIP not on disk\r\n|its line\r\n");
  bbs.Run({"/I", "/IM"});
  std::vector<FileRecord> files = bbs.Files();
  // The first line has no entry above it to continue, so its plus sign is part of a file name.
  // Without /IM the same line would be dropped, since no such file is on disk.
  ASSERT_EQ(Names(files), (std::vector<std::string>{"+FIRST  .ZIP", "GONE    .ZIP"}));
  for (const FileRecord& f : files) {
    // The flags of a file that is there, 0x0C, with 0x10 added because it is missing.
    EXPECT_EQ(f.Flags(), 0x1C);
    EXPECT_EQ(f.FileSize(), 0);
    EXPECT_EQ(f.Points(), 0);
    EXPECT_EQ(f.FileDate(), NoFileDate);
  }
  EXPECT_EQ(ChainLines(bbs.Blocks(), files[1].ExtDescStart())[0], "its line");
  std::vector<IndexRecord> index = bbs.IndexRecords();
  // The header, DUP.ZIP from the set-up and the two new names; the duplicate adds nothing.
  ASSERT_EQ(index.size(), 4u);
  EXPECT_EQ(index[3].Name().Str(), "GONE    .ZIP");
}

TEST(Import, NamesFlagsPointsAndUploader) {
  ImportBbs bbs;
  WriteConfig(bbs.Bbs, "C:\\BBS\\", 50, 2);
  bbs.File("readme.1st", 3);
  bbs.File("A.B", 1000000);
  bbs.File("LOCKED.ZIP", 5000);
  chmod(bbs.InArea("LOCKED.ZIP").c_str(), 0444);
  bbs.List("readme.1st lower case\nA.B a million bytes\nLOCKED.ZIP read-only\n");
  bbs.Run({"/I", "/U:Joe_Sysop"});
  std::vector<FileRecord> files = bbs.Files();
  // Upper and lower case stay as the list has them, and only the part before the dot is filled up:
  // the extension of A.B remains one character.
  ASSERT_EQ(Names(files), (std::vector<std::string>{"readme  .1st", "A       .B", "LOCKED  .ZIP"}));
  EXPECT_EQ(files[0].Flags(), 0x0C);
  // Both divisions drop the remainder: 1000000 / 1024 gives 976, and 976 / 50 gives 19, not 20.
  EXPECT_EQ(files[1].Points(), 19);  // 976 kilobytes at 50 a point
  EXPECT_EQ(files[1].FileSize(), 1000000);
  EXPECT_EQ(files[2].Flags(), 0x1C);  // there, but does not open for writing
  EXPECT_EQ(files[2].FileSize(), 0);
  EXPECT_EQ(files[2].FileDate(), NoFileDate);
  // The underscore in /U:Joe_Sysop stands for a blank, since a blank would end the argument on a
  // command line.
  for (const FileRecord& f : files) EXPECT_EQ(f.Uploader().Str(), "Joe Sysop");
}

TEST(Import, BothListsImportedAndDeleted) {
  ImportBbs bbs;
  bbs.File("A.ZIP");
  bbs.File("B.ZIP");
  bbs.List("A.ZIP one\r\n", "FILES.BBS");
  bbs.List("B.ZIP two\r\n", "FILES.BB1");
  bbs.Run({"/I"});
  // FILES.BB1 comes first in the directory search.
  EXPECT_EQ(Names(bbs.Files()), (std::vector<std::string>{"B       .ZIP", "A       .ZIP"}));
  EXPECT_FALSE(HostFileExists(bbs.InArea("FILES.BBS")));
  EXPECT_FALSE(HostFileExists(bbs.InArea("FILES.BB1")));
}

TEST(Import, ListsAreDeletedUnlessIKAndEmptyOnesStay) {
  ImportBbs bbs;
  bbs.File("A.ZIP");
  bbs.File("B.ZIP");
  bbs.List("A.ZIP one\r\n", "FILES.BBS");
  bbs.List("B.ZIP two\r\n", "files.bb1");
  bbs.List("", "FILES.BB2");
  bbs.Run({"/I", "/IK"});
  // The list in lower case is read second here, the reverse of the order two upper-case names get,
  // so the order of the records depends on how the lists are spelled on disk.
  EXPECT_EQ(Names(bbs.Files()), (std::vector<std::string>{"A       .ZIP", "B       .ZIP"}));
  EXPECT_TRUE(HostFileExists(bbs.InArea("FILES.BBS")));
  EXPECT_TRUE(HostFileExists(bbs.InArea("files.bb1")));
  bbs.Run({"/I"});  // everything a duplicate now; the lists go, the empty one stays
  EXPECT_EQ(bbs.Files().size(), 2u);
  EXPECT_FALSE(HostFileExists(bbs.InArea("FILES.BBS")));
  EXPECT_FALSE(HostFileExists(bbs.InArea("files.bb1")));
  EXPECT_TRUE(HostFileExists(bbs.InArea("FILES.BB2")));
}

TEST(Import, LinuxLineEndsAndCtrlZ) {
  ImportBbs bbs;
  bbs.File("A.ZIP");
  bbs.File("B.ZIP");
  bbs.File("C.ZIP");
  // Byte 26 ends the text, so C.ZIP is not imported although the file exists. The literal is split
  // after the escape because C is a hex digit and would be read as part of it.
  bbs.List(
      "A.ZIP lf ends\n| ext\nB.ZIP second\n\x1a"
      "C.ZIP after the end\n");
  bbs.Run({"/I"});
  std::vector<FileRecord> files = bbs.Files();
  ASSERT_EQ(Names(files), (std::vector<std::string>{"A       .ZIP", "B       .ZIP"}));
  EXPECT_EQ(files[0].Description().Str(), "lf ends");
  EXPECT_EQ(ChainLines(bbs.Blocks(), files[0].ExtDescStart())[0], "ext");
}

// A header whose count is larger than the file puts the names this run
// appends inside what it calls the sorted part, in no order: no name is
// imported twice all the same, from the same list or in a later area.
TEST(Import, AHeaderLargerThanTheIndexImportsNothingTwice) {
  ImportBbs bbs(2);
  // The header claims six records while the file holds only itself. The five names appended by the
  // first area fill exactly that range, in list order D, A, B, C, E, so a search that trusts it to
  // be sorted can miss them.
  WriteIndex(bbs.Bbs, 6, {});
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP"}) bbs.File(name);
  // The second area needs these files on disk; otherwise its entries would be passed over as
  // missing and the duplicate check would not be reached.
  bbs.File("b.zip", 10, 2);
  bbs.File("D.ZIP", 10, 2);
  bbs.List("D.ZIP d\r\nA.ZIP a\r\nB.ZIP b\r\nC.ZIP c\r\nE.ZIP e\r\nD.ZIP d again\r\n");
  bbs.List("b.zip later area\r\nD.ZIP later area\r\n", "FILES.BBS", 2);
  bbs.Run({"/I"});
  const std::vector<std::string> once = {"D       .ZIP", "A       .ZIP", "B       .ZIP", "C       .ZIP",
                                         "E       .ZIP"};
  EXPECT_EQ(Names(bbs.Files(1)), once);
  EXPECT_TRUE(bbs.Files(2).empty());
  std::vector<IndexRecord> index = bbs.IndexRecords();
  std::vector<std::string> indexed;
  for (size_t i = 1; i < index.size(); ++i) indexed.push_back(index[i].Name().Str());
  EXPECT_EQ(indexed, once);
}

// An index of no bytes at all gets a header that counts itself (a sorted
// part of nothing), then the name.
TEST(Import, AnEmptyIndexGetsAHeaderThatCountsItself) {
  ImportBbs bbs;
  WriteBytes(bbs.Index(), "");
  bbs.File("A.ZIP");
  bbs.List("A.ZIP a\r\n");
  bbs.Run({"/I"});
  std::vector<IndexRecord> index = bbs.IndexRecords();
  ASSERT_EQ(index.size(), 2u);
  // One index record is 21 bytes, so this compares the whole header with one whose count is 1.
  EXPECT_EQ(ReadBytes(bbs.Index()).substr(0, 21), IndexBytes(1, {}));
  EXPECT_EQ(index[1].Name().Str(), "A       .ZIP");
}

// A list name that ends in a dot names the file without extension: the
// existence test and the open both find it.
TEST(Import, ANameEndingInADotIsTheFileWithoutExtension) {
  ImportBbs bbs;
  bbs.File("B", 1234);
  bbs.List("B. no extension\r\n");
  bbs.Run({"/I"});
  std::vector<FileRecord> files = bbs.Files();
  ASSERT_EQ(files.size(), 1u);
  // The dot stays in the stored name with nothing behind it.
  EXPECT_EQ(files[0].Name().Str(), "B       .");
  // The size can only come from the file B itself, so this shows that the name with the dot was
  // resolved to it.
  EXPECT_EQ(files[0].FileSize(), 1234);
  EXPECT_EQ(files[0].Flags(), 0x0C);
}

// A file-size limit below the listing's size: the append fails as a full
// disk does, and the run ends with the run-time error that names the
// listing, which is as it was; the list stays for the next run.
TEST(Import, AFileSizeLimitEndsTheRunWithAWriteError) {
  ImportBbs bbs;
  std::vector<FileRecord> old;
  // A hundred records put the end of the listing beyond the limit set below, so the first append
  // to it already fails.
  for (int k = 0; k < 100; ++k) old.push_back(MakeFileRecord(BlankFilled("OLD" + std::to_string(k) + ".ZIP"), "old"));
  WriteRecords(bbs.Listing(), old);
  bbs.File("A.ZIP");
  bbs.List("A.ZIP a\r\n");
  const std::string listing = ReadBytes(bbs.Listing());
  // 8 blocks are 4 or 8 KB, as the shell counts them; the listing is 14.5 KB.
  RunResult run = RunProgram("/bin/sh", bbs.Bbs, {"-c", "ulimit -f 8 && exec \"$0\" /I", ZELK_BINARY});
  // Passing the limit raises SIGXFSZ, which by default kills the process. The exit code 101 is
  // reached only when the write returns an error instead.
  EXPECT_EQ(run.ExitCode, 101) << run.Output;
  EXPECT_NE(run.Output.find("Runtime error 101: disk write error: C:\\BBS\\AREA1.FB"), std::string::npos) << run.Output;
  EXPECT_EQ(ReadBytes(bbs.Listing()), listing);
  EXPECT_TRUE(HostFileExists(bbs.InArea("FILES.BBS")));
}

TEST(Import, NameImportedInOneAreaIsADuplicateInALaterOne) {
  ImportBbs bbs(2);
  bbs.File("SAME.ZIP", 10, 1);
  bbs.File("same.zip", 10, 2);
  bbs.File("OTHER.ZIP", 10, 2);
  bbs.List("SAME.ZIP first area\r\n", "FILES.BBS", 1);
  bbs.List("same.zip second area\r\n|dropped\r\nOTHER.ZIP kept\r\n", "FILES.BBS", 2);
  bbs.Run({"/I"});
  EXPECT_EQ(Names(bbs.Files(1)), std::vector<std::string>{"SAME    .ZIP"});
  EXPECT_EQ(Names(bbs.Files(2)), std::vector<std::string>{"OTHER   .ZIP"});
  // The extended line under the duplicate goes with its entry, so the second area gets no block.
  EXPECT_TRUE(bbs.Blocks(2).empty());
  std::vector<IndexRecord> index = bbs.IndexRecords();
  ASSERT_EQ(index.size(), 3u);
  // Index records number the areas from 0, so the first area's file has 0 and the second's has 1.
  EXPECT_EQ(index[1].Area(), 0);
  EXPECT_EQ(index[2].Area(), 1);
  EXPECT_EQ(ReadBytes(bbs.Index()).substr(0, 21), IndexBytes(1, {}));  // the header never changes
}

}  // namespace

namespace {

TEST(Import, ReadOnlyListEndsTheRunWhenItIsToBeDeleted) {
  ImportBbs bbs;
  bbs.File("A.ZIP");
  bbs.List("A.ZIP imported before the failure\r\n");
  // The list can still be read, so the import itself goes through; only the deletion at the end is
  // refused.
  chmod(bbs.InArea("FILES.BBS").c_str(), 0444);
  RunResult run = bbs.Run({"/I"}, 5);
  EXPECT_NE(run.Output.find("Runtime error 5: access denied: C:\\FILES1\\FILES.BBS"), std::string::npos) << run.Output;
  ASSERT_EQ(run.Dump.size(), 4002u);
  EXPECT_EQ(ScreenText(run.Dump, 17, 11, 68), "Test area");  // the status screen stays above the line
  EXPECT_EQ(ScreenText(run.Dump, 18, 37, 8), "AREA1");
  // The record was written before the deletion was tried, so the error does not undo the import.
  EXPECT_EQ(Names(bbs.Files()), std::vector<std::string>{"A       .ZIP"});
  EXPECT_TRUE(HostFileExists(bbs.InArea("FILES.BBS")));
}

TEST(Import, MissingIndexEndsTheRunAtTheFirstLookup) {
  ImportBbs bbs;
  bbs.File("A.ZIP");
  // The test for the file on disk comes before the index lookup: NOFILE.ZIP is passed over without
  // needing the index, and A.ZIP is the first to need it.
  bbs.List("NOFILE.ZIP rejected before any lookup\r\nA.ZIP looked up\r\n");
  std::filesystem::remove(bbs.Index());
  RunResult run = bbs.Run({"/I"}, 2);
  EXPECT_NE(run.Output.find("Runtime error 2: file not found: C:\\BBS\\FILES.IDX"), std::string::npos) << run.Output;
  // The lookup comes before anything is appended, so a run that ends there leaves the listing
  // empty.
  EXPECT_TRUE(bbs.Files().empty());
  EXPECT_TRUE(HostFileExists(bbs.InArea("FILES.BBS")));
}

TEST(Import, NewRecordsAreSortedWithTheOld) {
  ImportBbs bbs;
  WriteRecords(bbs.Listing(), std::vector<FileRecord>{MakeFileRecord(BlankFilled("M.ZIP"), "old m"),
                                                      MakeFileRecord(BlankFilled("Z.ZIP"), "old z")});
  WriteIndex(bbs.Bbs, 1, {{BlankFilled("M.ZIP"), 0}, {BlankFilled("Z.ZIP"), 0}});
  bbs.File("A.ZIP");
  bbs.File("N.ZIP");
  // The new names are listed in reverse order. Appended alone, the listing would read M, Z, N, A,
  // so the result shows that old and new records were sorted together.
  bbs.List("N.ZIP new n\r\nA.ZIP new a\r\n");
  bbs.Run({"/I", "/S"});
  EXPECT_EQ(Names(bbs.Files()),
            (std::vector<std::string>{"A       .ZIP", "M       .ZIP", "N       .ZIP", "Z       .ZIP"}));
}

TEST(Import, PackingTakesTheNewChains) {
  ImportBbs bbs;
  // An old record whose chain lies behind an unreferenced block.
  WriteRecords(bbs.Listing(), std::vector<FileRecord>{MakeFileRecord(BlankFilled("OLD.ZIP"), "old", 1)});
  WriteRecords(bbs.ExtDesc(),
               std::vector<ExtDescRecord>{MakeExtBlock("GONE", {"unused"}, -1), MakeExtBlock("OLD", {"old line"}, -1)});
  WriteIndex(bbs.Bbs, 1, {{BlankFilled("OLD.ZIP"), 0}});
  bbs.File("NEW.ZIP");
  bbs.List("NEW.ZIP new\r\n|1\r\n|2\r\n|3\r\n|4\r\n|5\r\n|6\r\n");
  bbs.Run({"/I", "/E"});
  std::vector<FileRecord> files = bbs.Files();
  std::vector<ExtDescRecord> blocks = bbs.Blocks();
  ASSERT_EQ(files.size(), 2u);
  // One block for OLD.ZIP and two for the six lines of NEW.ZIP. With the unused block 0 gone, the
  // old chain moves from 1 to 0 and the new one follows at 1.
  ASSERT_EQ(blocks.size(), 3u);  // the unreferenced block is gone
  EXPECT_EQ(files[0].ExtDescStart(), 0);
  EXPECT_EQ(files[1].ExtDescStart(), 1);
  EXPECT_EQ(ChainLines(blocks, 0)[0], "old line");
  EXPECT_EQ(ChainLines(blocks, 1), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "", "", "", ""}));
}

// Bad input of every kind: the run ends normally, what the files held is
// still there byte for byte, and nothing outside the area's file directory
// is named by a new record or touched.
TEST(Import, BadInputGetsASoundAnswer) {
  std::string binary;
  // A fixed seed gives the same 65536 bytes on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int i = 0; i < 65536; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The top byte is taken because the low bits of a generator of this kind repeat after a short
    // period.
    binary.push_back(char(seed >> 24));
  }
  struct Case {
    const char* What;
    std::string List;
    std::string IndexTail;  // bytes after the index's records
    // Three is the header and the two old records, a correct count; the last two cases replace it
    // with one that does not fit the file.
    int16_t SortedRecords = 3;
    std::vector<std::string> Imported;  // names of the new records, in order
  };
  // Strings with a NUL inside are given a length, as the constructor would otherwise stop at that
  // byte. In the expected names a path is cut down to its last part, so ..\..\BBS\CONFIG.KS
  // becomes CONFIG.KS, and a name of 200 characters is cut to eight and loses its extension.
  const std::vector<Case> cases = {
      {"binary file", binary, "", 3, {}},
      {"NUL byte", std::string("A\0B.ZIP nul in the name\r\nGOOD.ZIP after\r\n", 42), "", 3, {"GOOD    .ZIP"}},
      {"NUL in a description", std::string("GOOD.ZIP a\0b\r\n", 14), "", 3, {"GOOD    .ZIP"}},
      {"100,000-character line",
       "GOOD.ZIP " + std::string(100000, 'x') + "\r\nNEXT.ZIP next\r\n",
       "",
       3,
       {"GOOD    .ZIP", "NEXT    .ZIP"}},
      {"200-character name", std::string(200, 'A') + ".ZIP long\r\n", "", 3, {"AAAAAAAA"}},
      {"only an extension", ".ZIP no name\r\n..\r\n... dots\r\n.. two dots\r\n", "", 3, {}},
      {"wildcards", "*.ZIP all\r\nGOO?.ZIP one\r\n", "", 3, {}},
      {"DEL in a name",
       "A\x7f"
       "B.ZIP del\r\nGOOD.ZIP after\r\n",
       "",
       3,
       {"GOOD    .ZIP"}},
      {"parent directories",
       "..\\..\\BBS\\CONFIG.KS up\r\n../FILES2/X.ZIP across\r\nC:\\BBS\\AREA1.FB drive\r\n",
       "",
       3,
       {"CONFIG  .KS", "X       .ZIP", "AREA1   .FB"}},
      {"index with a partial record", "GOOD.ZIP fine\r\n", "partial", 3, {"GOOD    .ZIP"}},
      {"negative count", "OLD1.ZIP listed\r\nGOOD.ZIP fine\r\n", "", -5, {"GOOD    .ZIP"}},
      {"huge count", "OLD2.ZIP listed\r\nGOOD.ZIP fine\r\n", "", 32767, {"GOOD    .ZIP"}},
  };
  // Each case gets its own BBS, so damage done by one input cannot show up in the next.
  for (const Case& c : cases) {
    ImportBbs bbs(2);
    WriteRecords(bbs.Listing(), std::vector<FileRecord>{MakeFileRecord(BlankFilled("OLD1.ZIP"), "one", 0),
                                                        MakeFileRecord(BlankFilled("OLD2.ZIP"), "two")});
    WriteRecords(bbs.ExtDesc(), std::vector<ExtDescRecord>{MakeExtBlock("OLD1.ZIP", {"ext"}, -1)});
    WriteBytes(bbs.Index(),
               IndexBytes(c.SortedRecords, {{BlankFilled("OLD1.ZIP"), 0}, {BlankFilled("OLD2.ZIP"), 0}}) + c.IndexTail);
    bbs.File("GOOD.ZIP");
    bbs.File("NEXT.ZIP");
    bbs.File("X.ZIP", 77, 2);
    bbs.List(c.List);
    const std::string listing = ReadBytes(bbs.Listing()), ext = ReadBytes(bbs.ExtDesc());
    // The header and two old records at 21 bytes each make 63. The partial tail of one case lies
    // behind them and is not compared.
    const std::string index = ReadBytes(bbs.Index()).substr(0, 63);
    const std::string config = ReadBytes(bbs.Bbs.Host("BBS/CONFIG.KS"));
    // With /IM a name need not exist on disk to be imported, so strange names get as far as the
    // listing, where the checks below can see them.
    RunResult run = RunZelk(bbs.Bbs, {"/I", "/IM"});
    EXPECT_EQ(run.ExitCode, 0) << c.What << "\n" << run.Output;
    EXPECT_EQ(ReadBytes(bbs.Listing()).substr(0, listing.size()), listing) << c.What;
    EXPECT_EQ(ReadBytes(bbs.ExtDesc()).substr(0, ext.size()), ext) << c.What;
    EXPECT_EQ(ReadBytes(bbs.Index()).substr(0, 63), index) << c.What;
    EXPECT_EQ(ReadBytes(bbs.Bbs.Host("BBS/CONFIG.KS")), config) << c.What;
    EXPECT_EQ(ReadBytes(bbs.InArea("X.ZIP", 2)), std::string(77, 'x')) << c.What;
    std::vector<FileRecord> files = bbs.Files();
    std::vector<std::string> imported;
    // The first two records are the old ones, already compared byte for byte above.
    for (size_t i = 2; i < files.size(); ++i) {
      std::string name = files[i].Name().Str();
      EXPECT_EQ(name.find_first_of("\\/:"), std::string::npos) << c.What << ": " << name;
      EXPECT_NE(name.substr(0, 8), std::string(8, ' ')) << c.What;
      imported.push_back(name);
    }
    // Which names random bytes happen to form is not predicted; for that case only the general
    // checks apply, and its empty list of names means nothing.
    if (c.List != binary) {
      EXPECT_EQ(imported, c.Imported) << c.What;
    }
    // Every new record's name reached the index once.
    EXPECT_EQ(bbs.IndexRecords().size(), 3 + files.size() - 2) << c.What;
    // What is a plain pointer, so one side is made a string to compare the text and not the
    // addresses.
    if (c.What == std::string("parent directories")) {
      // Record 3 is the second import, X.ZIP. The file of 77 bytes lies in the other area's
      // directory, and a size of 0 shows that the path in the list was not followed.
      EXPECT_EQ(files[3].FileSize(), 0);  // FILES2's X.ZIP was not looked at
      EXPECT_EQ(files[3].Flags(), 0x1C);
    }
  }
}

}  // namespace

namespace {

// A listing or .FBE that ends inside a record is being written by another
// program, perhaps in two pieces: nothing is appended after it in that run,
// the list stays and the report says why; once the record is whole, the
// next run imports.
TEST(Import, WaitsWhileAFileOfTheAreaEndsInsideARecord) {
  for (const char* torn : {"listing", "extended descriptions"}) {
    SCOPED_TRACE(torn);
    ImportBbs bbs;
    bbs.File("NEW.ZIP");
    bbs.List("NEW.ZIP An upload\r\n");
    std::string path = std::string(torn) == "listing" ? bbs.Listing() : bbs.ExtDesc();
    size_t size = std::string(torn) == "listing" ? FileRecord::Size : ExtDescRecord::Size;
    // Half a record; the second piece is size - size / 2, so the two add up to a whole one for odd
    // sizes as well.
    std::string firstPiece(size / 2, 'p');
    WriteBytes(path, firstPiece);
    RunResult run = bbs.Run({"/I"});
    EXPECT_NE(run.Output.find("end inside a record"), std::string::npos) << run.Output;
    // Anything appended here would end up in the middle of the other program's record once its
    // second piece arrived.
    EXPECT_EQ(ReadBytes(path), firstPiece);
    EXPECT_TRUE(HostFileExists(bbs.InArea("FILES.BBS")));
    // The other program's second piece: the record is whole.
    WriteBytes(path, firstPiece + std::string(size - size / 2, 'q'));
    bbs.Run({"/I"});
    EXPECT_FALSE(HostFileExists(bbs.InArea("FILES.BBS")));
    std::vector<FileRecord> files = bbs.Files();
    ASSERT_FALSE(files.empty());
    // When the listing was the torn file, the completed record stands before the new one;
    // otherwise the new one is alone. The last record is right in both cases.
    EXPECT_EQ(files.back().Name().Str(), BlankFilled("NEW.ZIP"));
  }
}

}  // namespace
