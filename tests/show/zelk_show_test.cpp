// The listing viewer run as a program on BBS directories built by the test
// library: its text and JSON, damaged files, --check, and that it changes
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testlib/bbs_builder.h"
#include "testlib/run_child.h"

namespace {

using nlohmann::json;
using namespace testlib;

RunResult RunShow(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env = {}) {
  return RunProgram(ZELK_SHOW_BINARY, bbs, args, env);
}

json ParsedJson(const RunResult& run) {
  json parsed = json::parse(run.Output, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << run.Output.substr(0, 2000);
  return parsed;
}

constexpr uint32_t June1995 = 802008000;  // 1995-06-01 12:00:00, as the tests' TZ=UTC gives it

// A file's modification time, so that its listed date can match the disk.
void SetMtime(const std::string& path, uint32_t seconds) {
  utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
  ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// Two areas: UTILS, whole and sound, and a CD-ROM area whose listing is missing.
void WriteTwoAreas(const TestBbs& bbs) {
  AreaSpec utils{"|11Utilities", "UTILS", "C:\\FILES\\UTILS\\", "C:\\BBS\\", 0};
  AreaSpec cdrom{"Shareware CD", "CDROM", "C:\\CD\\", "C:\\BBS\\", 0x08};
  WriteStandardBbs(bbs, {utils, cdrom});
  FileRecord view = MakeFileRecord(BlankFilled("VIEW.ZIP"), "|15Views |09archives", 0, 1234);
  view.SetFileDate(802008000);    // 1995-06-01 12:00:00
  view.SetUploadDate(802094400);  // 1995-06-02 12:00:00
  view.SetPoints(3);
  view.SetDownloads(17);
  view.SetFlags(0x0C);
  view.SetUploader("Joe Sysop");
  FileRecord gone = MakeFileRecord(BlankFilled("GONE.ZIP"), "Offline file", -1, 10);
  gone.SetFlags(0x1C);
  WriteRecords(bbs.Host("BBS/UTILS.FB"), std::vector<FileRecord>{view, gone});
  WriteRecords(bbs.Host("BBS/UTILS.FBE"), std::vector<ExtDescRecord>{MakeExtBlock("VIEW.ZIP", {"line 2", "line 3"}, 1),
                                                                     MakeExtBlock("VIEW.ZIP", {"line 7"}, -1)});
  WriteBytes(bbs.Host("FILES/UTILS/view.zip"), std::string(1234, 'x'));
  SetMtime(bbs.Host("FILES/UTILS/view.zip"), June1995);
}

TEST(ZelkShow, ListsTheAreasAsTextAndJson) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  RunResult text = RunShow(bbs, {});
  ASSERT_EQ(text.ExitCode, 0) << text.Output;
  EXPECT_NE(text.Output.find("2 areas"), std::string::npos) << text.Output;
  // Piped: the colour code of the name is left out.
  EXPECT_NE(text.Output.find("    1        2  no      Utilities"), std::string::npos) << text.Output;
  EXPECT_NE(text.Output.find("C:\\BBS\\UTILS.FB"), std::string::npos);
  EXPECT_NE(text.Output.find("    2        -  yes     Shareware CD"), std::string::npos) << text.Output;

  json list = ParsedJson(RunShow(bbs, {"--json"}));
  ASSERT_EQ(list["areas"].size(), 2u);
  const json& first = list["areas"][0];
  EXPECT_EQ(first["number"], 1);
  EXPECT_EQ(first["position"], 0);  // what /#: takes
  EXPECT_EQ(list["areas"][1]["number"], 2);
  EXPECT_EQ(list["areas"][1]["position"], 1);
  EXPECT_EQ(first["name"], "|11Utilities");
  EXPECT_EQ(first["listing"], "C:\\BBS\\UTILS.FB");
  EXPECT_EQ(first["file_path"], "C:\\FILES\\UTILS\\");
  EXPECT_EQ(first["cd_rom"], false);
  EXPECT_EQ(first["records"], 2);
  EXPECT_EQ(first["blocks"], 2);
  EXPECT_EQ(list["areas"][1]["cd_rom"], true);
  EXPECT_TRUE(list["areas"][1]["records"].is_null());
}

// The number of characters before piece in a line of UTF-8 text.
size_t ColumnOf(const std::string& line, const std::string& piece) {
  size_t at = line.find(piece);
  if (at == std::string::npos) return std::string::npos;
  size_t characters = 0;
  for (size_t i = 0; i < at; ++i) characters += (static_cast<uint8_t>(line[i]) & 0xC0) != 0x80;
  return characters;
}

// Names over 30 characters, a listing path over 24, an accented letter:
// every column still starts where its heading does.
TEST(ZelkShow, AreaListStaysAlignedForLongNames) {
  TestBbs bbs;
  WriteStandardBbs(
      bbs, {AreaSpec{"Short", "A", "C:\\FILES\\A\\", "C:\\BBS\\", 0},
            AreaSpec{"|14A name of forty characters, exactly!!", "LONGLISTINGNAME17", "C:\\FILES\\B\\", "C:\\BBS\\", 0},
            AreaSpec{"Caf\x82 corner", "CAFE", "C:\\FILES\\C\\", "C:\\BBS\\", 0}});
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--codes"}}) {
    RunResult run = RunShow(bbs, args);
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = run.Output.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(run.Output.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 5u) << run.Output;
    size_t listing = ColumnOf(lines[1], "Listing"), files = ColumnOf(lines[1], "Files");
    const char* paths[] = {"C:\\FILES\\A\\", "C:\\FILES\\B\\", "C:\\FILES\\C\\"};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(ColumnOf(lines[2 + k], "C:\\BBS\\"), listing) << lines[2 + k];
      EXPECT_EQ(ColumnOf(lines[2 + k], paths[k]), files) << lines[2 + k];
    }
  }
}

TEST(ZelkShow, ShowsEveryFieldOfAnArea) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  // By number and by listing name in any case.
  for (const char* area : {"1", "utils"}) {
    RunResult text = RunShow(bbs, {area});
    ASSERT_EQ(text.ExitCode, 0) << text.Output;
    EXPECT_NE(text.Output.find("File 1  VIEW    .ZIP\n"
                               "  size 1234  file date 1995-06-01 12:00:00  uploaded 1995-06-02 12:00:00\n"
                               "  points 3  downloads 17  flags 0C  uploader Joe Sysop\n"
                               "    Views archives\n"
                               "      line 2\n"
                               "      line 3\n"
                               "      line 7\n"),
              std::string::npos)
        << text.Output;
    EXPECT_NE(text.Output.find("flags 1C offline"), std::string::npos);
  }
  json area = ParsedJson(RunShow(bbs, {"--json", "UTILS"}));
  ASSERT_EQ(area["files"].size(), 2u);
  const json& view = area["files"][0];
  EXPECT_EQ(view["name"], "VIEW    .ZIP");
  EXPECT_EQ(view["description"], "|15Views |09archives");
  EXPECT_EQ(view["extended"], json({"line 2", "line 3", "line 7"}));
  EXPECT_EQ(view["size"], 1234);
  EXPECT_EQ(view["file_date"], "1995-06-01 12:00:00");
  EXPECT_EQ(view["points"], 3);
  EXPECT_EQ(view["downloads"], 17);
  EXPECT_EQ(view["uploader"], "Joe Sysop");
  EXPECT_EQ(view["offline"], false);
  EXPECT_EQ(view["chain"], "normal");
  EXPECT_EQ(area["files"][1]["offline"], true);
  EXPECT_EQ(area["files"][1]["chain"], "none");

  RunResult unknown = RunShow(bbs, {"NOSUCH"});
  EXPECT_EQ(unknown.ExitCode, 2);
  EXPECT_NE(unknown.Output.find("no area NOSUCH"), std::string::npos);
}

// Colour codes: colours on a terminal, left out on a pipe, kept with --codes.
// Colour codes: colours on a terminal, left out on a pipe, kept with
// --codes; NO_COLOR and --color=auto|always|never decide as is usual.
TEST(ZelkShow, ColourCodesFollowTheOutputNoColorAndColor) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  std::string root = bbs.Root;
  auto onTerminal = [&](std::vector<std::string> args, const char* noColor) {
    return RunInChild(
        [&] {
          setenv("ZELK_DRIVE_C", root.c_str(), 1);
          setenv("KESTRAND", "C:\\BBS", 1);
          setenv("TZ", "UTC", 1);
          if (noColor != nullptr) setenv("NO_COLOR", noColor, 1);
          else unsetenv("NO_COLOR");
          std::vector<char*> argv = {const_cast<char*>(ZELK_SHOW_BINARY)};
          for (std::string& arg : args) argv.push_back(arg.data());
          argv.push_back(nullptr);
          execv(ZELK_SHOW_BINARY, argv.data());
        },
        ChildStdout::Terminal, false);
  };
  // |15: white (bright 37) on black; |09: light blue (bright 34); then back.
  const std::string coloured = "\x1b[0;97;40mViews \x1b[0;94;40marchives\x1b[0m";
  struct Case {
    std::vector<std::string> Args;
    const char* NoColor;
    bool Terminal;
    bool Colours;
  } cases[] = {
      {{"1"}, nullptr, true, true},
      {{"1"}, "1", true, false},
      {{"1"}, "", true, true},  // an empty NO_COLOR asks for nothing
      {{"--color=never", "1"}, nullptr, true, false},
      {{"--color=auto", "1"}, nullptr, true, true},
      {{"--color=always", "1"}, "1", true, true},
      {{"1"}, nullptr, false, false},
      {{"--color", "always", "1"}, nullptr, false, true},
  };
  for (const Case& c : cases) {
    std::string output;
    if (c.Terminal) {
      ChildResult run = onTerminal(c.Args, c.NoColor);
      ASSERT_EQ(run.ExitCode, 0) << run.Output;
      output = run.Output;
    } else {
      EnvChanges env{{"NO_COLOR", c.NoColor ? std::optional<std::string>(c.NoColor) : std::nullopt}};
      output = RunShow(bbs, c.Args, env).Output;
    }
    SCOPED_TRACE(c.Args[0] + (c.NoColor ? std::string(" NO_COLOR=") + c.NoColor : "") +
                 (c.Terminal ? " on a terminal" : ""));
    if (c.Colours) {
      EXPECT_NE(output.find(coloured), std::string::npos) << output;
    } else {
      EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
      EXPECT_NE(output.find("    Views archives\n"), std::string::npos) << output;
    }
  }
  RunResult kept = RunShow(bbs, {"--codes", "1"});
  EXPECT_NE(kept.Output.find("    |15Views |09archives\n"), std::string::npos) << kept.Output;
  EXPECT_EQ(RunShow(bbs, {"--color=sometimes", "1"}).ExitCode, 2);
}

// What /CO /CS /CD /CP would change is what they do change: the check's
// findings before a run name exactly the fields the run then rewrites, and
// after it the check finds nothing.
TEST(ZelkShow, CheckPredictsWhatTheCheckOptionsChange) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  WriteConfig(bbs, "C:\\BBS\\", 1);  // one point a kilobyte
  auto file = [&](const char* name, const std::string& bytes, uint32_t mtime) {
    WriteBytes(bbs.Host(std::string("FILES/") + name), bytes);
    SetMtime(bbs.Host(std::string("FILES/") + name), mtime);
  };
  auto listed = [](const char* name, int32_t size, uint32_t date, uint16_t points, uint8_t flags) {
    FileRecord r = MakeFileRecord(BlankFilled(name), name, -1, size);
    r.SetFileDate(date);
    r.SetPoints(points);
    r.SetFlags(flags);
    return r;
  };
  file("same.zip", std::string(2048, 's'), June1995);
  file("grown.zip", std::string(3072, 'g'), June1995 + 86400);
  file("locked.zip", std::string(10, 'l'), June1995);
  ASSERT_EQ(chmod(bbs.Host("FILES/locked.zip").c_str(), 0444), 0);
  file("back.zip", std::string(1024, 'b'), June1995);
  std::vector<FileRecord> records = {
      listed("SAME.ZIP", 2048, June1995, 2, 0),
      listed("GROWN.ZIP", 100, June1995, 0, 0),
      listed("LOCKED.ZIP", 5, June1995, 0, 0),
      listed("GONE.ZIP", 7, June1995, 0, 0),
      listed("BACK.ZIP", 1024, June1995, 1, FlagOffline),
  };
  WriteRecords(bbs.Host("BBS/AREA1.FB"), records);
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});

  json check = ParsedJson(RunShow(bbs, {"--check", "--json"}));
  std::multiset<std::string> found;
  for (const json& f : check["findings"])
    found.insert(f["name"].get<std::string>() + " " + f["kind"].get<std::string>());
  EXPECT_EQ(found, (std::multiset<std::string>{"GROWN   .ZIP size_differs", "GROWN   .ZIP date_differs",
                                               "GROWN   .ZIP points_differ", "GONE    .ZIP missing_file",
                                               "BACK    .ZIP offline_but_present"}))
      << check.dump(1);
  RunResult text = RunShow(bbs, {"--check"});
  EXPECT_EQ(text.ExitCode, 1);
  EXPECT_NE(text.Output.find("file 2 GROWN   .ZIP: size 100 listed, 3072 on disk (/CS would change it)"),
            std::string::npos)
      << text.Output;
  EXPECT_NE(text.Output.find("date 1995-06-01 12:00:00 listed, 1995-06-02 12:00:00 on disk"), std::string::npos);
  EXPECT_NE(text.Output.find("points 0 listed, 3 for its size (/CP would change them)"), std::string::npos);

  ASSERT_EQ(RunZelk(bbs, {"/CO", "/CS", "/CD", "/CP"}).ExitCode, 0);
  std::vector<FileRecord> after = ReadRecords<FileRecord>(bbs.Host("BBS/AREA1.FB"));
  ASSERT_EQ(after.size(), records.size());
  for (size_t i : {0u, 2u}) EXPECT_EQ(after[i].Bytes, records[i].Bytes) << i;
  EXPECT_EQ(after[1].FileSize(), 3072);
  EXPECT_EQ(after[1].FileDate(), June1995 + 86400);
  EXPECT_EQ(after[1].Points(), 3);
  EXPECT_EQ(after[3].Flags(), FlagOffline);
  EXPECT_EQ(after[4].Flags(), 0);
  RunResult clean = RunShow(bbs, {"--check"});
  EXPECT_EQ(clean.ExitCode, 0) << clean.Output;
  EXPECT_EQ(clean.Output, "No findings.\n");
}

// A listing the run cannot open for writing is passed over by it; the
// check says so (and still looks through what it can read).
TEST(ZelkShow, CheckReportsListingsThatDoNotOpenForWriting) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  ASSERT_EQ(chmod(bbs.Host("BBS/UTILS.FB").c_str(), 0444), 0);
  RunResult check = RunShow(bbs, {"--check", "UTILS"});
  EXPECT_EQ(check.ExitCode, 1);
  EXPECT_EQ(check.Output,
            "area 1 UTILS: C:\\BBS\\UTILS.FB does not open for writing (access denied); a run passes the area over\n"
            "1 finding.\n");
}

// A length byte that claims more than its field is shown cut at the field
// (it would run into the fields after it) and reported.
TEST(ZelkShow, OverlongTextsAreCutAtTheirFieldAndReported) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  FileRecord record = MakeFileRecord(BlankFilled("LONG.ZIP"), std::string(45, 'd'), -1, 1);
  record.SetFileDate(June1995);
  record.SetUploader(std::string(36, 'u'));
  record.Bytes[13] = 60;   // the description claims 60 of its 45
  record.Bytes[84] = 255;  // the uploader claims 255 of its 36
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{record});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  WriteBytes(bbs.Host("FILES/long.zip"), "x");
  SetMtime(bbs.Host("FILES/long.zip"), June1995);
  RunResult text = RunShow(bbs, {"1"});
  EXPECT_NE(text.Output.find("uploader " + std::string(36, 'u') + "\n    " + std::string(45, 'd') + "\n"),
            std::string::npos)
      << text.Output;
  json area = ParsedJson(RunShow(bbs, {"--json", "1"}));
  EXPECT_EQ(area["files"][0]["description"], std::string(45, 'd'));
  EXPECT_EQ(area["files"][0]["uploader"], std::string(36, 'u'));
  RunResult check = RunShow(bbs, {"--check"});
  EXPECT_EQ(check.Output,
            "area 1 AREA1, file 1 LONG    .ZIP: description has a length byte larger than its field of 45 "
            "characters (shown cut at the field)\n"
            "area 1 AREA1, file 1 LONG    .ZIP: uploader has a length byte larger than its field of 36 "
            "characters (shown cut at the field)\n"
            "2 findings.\n");
}

// Dates are read as the BBS reads them, signed: the all-zero date
// 0xFFFEAE80 is the last day of 1969, not a day in 2106.
TEST(ZelkShow, StoredDatesAreReadSigned) {
  TestBbs bbs;
  WriteStandardBbs(bbs);
  FileRecord record = MakeFileRecord(BlankFilled("OLD.ZIP"), "Old");
  record.SetFileDate(0xFFFEAE80u);
  record.SetUploadDate(0x80000000u);
  WriteRecords(bbs.Host("BBS/AREA1.FB"), std::vector<FileRecord>{record});
  WriteRecords(bbs.Host("BBS/AREA1.FBE"), std::vector<ExtDescRecord>{});
  EXPECT_NE(RunShow(bbs, {"1"}).Output.find("file date 1969-12-31 00:00:00  uploaded 1901-12-13 20:45:52"),
            std::string::npos);
  json area = ParsedJson(RunShow(bbs, {"--json", "1"}));
  EXPECT_EQ(area["files"][0]["file_date"], "1969-12-31 00:00:00");
}

// One area with every kind of damage planted: a loop, a start past the end,
// a NextBlock past the end, a block nobody references, a missing file and a
// partial record at the end of the listing.
void WriteDamagedArea(const TestBbs& bbs) {
  WriteStandardBbs(bbs, {AreaSpec{"Damaged", "BAD", "C:\\FILES\\", "C:\\BBS\\", 0}});
  std::vector<FileRecord> files = {
      MakeFileRecord(BlankFilled("LOOP.ZIP"), "Loops", 0, 1),
      MakeFileRecord(BlankFilled("START.ZIP"), "Starts past the end", 99, 1),
      MakeFileRecord(BlankFilled("PAST.ZIP"), "Runs past the end", 2, 1),
      MakeFileRecord(BlankFilled("MISSING.ZIP"), "Not on disk", -1),
  };
  for (FileRecord& f : files) f.SetFileDate(June1995);
  std::string listing;
  for (const FileRecord& f : files) listing.append(reinterpret_cast<const char*>(f.Bytes.data()), FileRecord::Size);
  listing.append(50, 'p');  // a partial fifth record
  WriteBytes(bbs.Host("BBS/BAD.FB"), listing);
  WriteRecords(
      bbs.Host("BBS/BAD.FBE"),
      std::vector<ExtDescRecord>{MakeExtBlock("LOOP.ZIP", {"loop a"}, 1), MakeExtBlock("LOOP.ZIP", {"loop b"}, 0),
                                 MakeExtBlock("PAST.ZIP", {"past"}, 500), MakeExtBlock("ORPHAN", {"nobody"}, -1),
                                 MakeExtBlock("ORPHAN", {"nobody"}, -1)});
  for (const char* name : {"loop.zip", "start.zip", "past.zip"}) {
    WriteBytes(bbs.Host(std::string("FILES/") + name), "x");
    SetMtime(bbs.Host(std::string("FILES/") + name), June1995);
  }
}

TEST(ZelkShow, DamagedFilesAreShownToTheirEnd) {
  TestBbs bbs;
  WriteDamagedArea(bbs);
  RunResult text = RunShow(bbs, {"BAD"});
  ASSERT_EQ(text.ExitCode, 0) << text.Output;
  EXPECT_NE(text.Output.find("4 files, 50 bytes of a partial record"), std::string::npos) << text.Output;
  EXPECT_NE(text.Output.find("      loop a\n      loop b\n      [block 1 leads back to block 0 of the same chain]"),
            std::string::npos)
      << text.Output;
  EXPECT_NE(text.Output.find("[extended description starts at block 99, outside the file (5 blocks)]"),
            std::string::npos);
  EXPECT_NE(text.Output.find("      past\n      [block 2 points on to block 500, outside the file (5 blocks)]"),
            std::string::npos);

  json area = ParsedJson(RunShow(bbs, {"--json", "BAD"}));
  ASSERT_EQ(area["files"].size(), 4u);
  EXPECT_EQ(area["files"][0]["chain"], "loop");
  EXPECT_EQ(area["files"][0]["extended"], json({"loop a", "loop b"}));
  EXPECT_EQ(area["files"][1]["chain"], "start_out_of_range");
  EXPECT_EQ(area["files"][2]["chain"], "past_end");
  EXPECT_EQ(area["files"][3]["chain"], "none");
}

TEST(ZelkShow, CheckFindsEachPlantedFaultAndNothingOnACleanArea) {
  TestBbs bbs;
  WriteDamagedArea(bbs);
  RunResult text = RunShow(bbs, {"--check"});
  EXPECT_EQ(text.ExitCode, 1) << text.Output;
  EXPECT_NE(text.Output.find("area 1 BAD, file 1 LOOP    .ZIP: block 1 leads back to block 0"), std::string::npos)
      << text.Output;
  EXPECT_NE(text.Output.find("area 1 BAD: blocks 3 to 4 referenced by no file"), std::string::npos);
  EXPECT_NE(text.Output.find("6 findings."), std::string::npos);

  json check = ParsedJson(RunShow(bbs, {"--check", "--json", "BAD"}));
  std::multiset<std::string> kinds;
  for (const json& finding : check["findings"]) {
    kinds.insert(finding["kind"].get<std::string>());
    // Numbered as the text numbers it, with the position /#: takes beside.
    EXPECT_EQ(finding["area"], 1);
    EXPECT_EQ(finding["position"], 0);
  }
  EXPECT_EQ(kinds, (std::multiset<std::string>{"partial_record", "loop", "start_out_of_range", "past_end",
                                               "missing_file", "orphan_blocks"}));
  EXPECT_EQ(check["count"], 6);

  TestBbs clean;
  WriteTwoAreas(clean);
  RunResult sound = RunShow(clean, {"--check", "UTILS"});
  EXPECT_EQ(sound.ExitCode, 0) << sound.Output;
  EXPECT_EQ(sound.Output, "No findings.\n");
  // The CD-ROM area has no listing: the whole BBS has one finding.
  RunResult all = RunShow(clean, {"--check"});
  EXPECT_EQ(all.ExitCode, 1);
  EXPECT_NE(all.Output.find("area 2 CDROM: C:\\BBS\\CDROM.FB does not open"), std::string::npos) << all.Output;
}

// Every file of the BBS read-only: a program that opened one for writing
// would fail (the host refuses it even to root); nothing changes.
TEST(ZelkShow, OpensNothingForWriting) {
  TestBbs bbs;
  WriteDamagedArea(bbs);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(bbs.Root)) {
    if (entry.is_regular_file()) {
      ::chmod(entry.path().c_str(), 0444);
      names.push_back(entry.path());
    }
  }
  std::vector<std::string> before;
  for (const std::string& name : names) before.push_back(ReadBytes(name));
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"BAD"}, {"--json", "BAD"}, {"--check"}}) {
    RunResult run = RunShow(bbs, args, {{"ZELK_SCREEN_DUMP", std::nullopt}});
    EXPECT_NE(run.ExitCode, 2) << run.Output;
    EXPECT_EQ(run.Output.find("Runtime error"), std::string::npos) << run.Output;
  }
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadBytes(names[i]), before[i]) << names[i];
  size_t after = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(bbs.Root)) after += entry.is_regular_file();
  EXPECT_EQ(after, names.size());
}

TEST(ZelkShow, FindsTheBbsAsZelkDoes) {
  TestBbs bbs;
  WriteTwoAreas(bbs);
  // /P: and --bbs win over KESTRAND.
  EnvChanges wrong{{"KESTRAND", "C:\\NOWHERE"}};
  EXPECT_EQ(RunShow(bbs, {"/P:C:\\BBS"}, wrong).ExitCode, 0);
  EXPECT_EQ(RunShow(bbs, {"--bbs", "c:\\bbs\\"}, wrong).ExitCode, 0);
  EXPECT_EQ(RunShow(bbs, {"--bbs=" + bbs.Host("BBS")}, wrong).ExitCode, 0);
  // A directory without CONFIG.KS is no BBS, as for zelk: nothing falls back.
  EXPECT_EQ(RunShow(bbs, {"/P:C:\\FILES"}).ExitCode, 3);
  EXPECT_EQ(RunShow(bbs, {}, {{"KESTRAND", ""}, {"KS", "C:\\BBS"}}).ExitCode, 0);
  RunResult missing = RunShow(bbs, {}, wrong);
  EXPECT_EQ(missing.ExitCode, 3);
  EXPECT_EQ(missing.Output, "zelk-show: no CONFIG.KS in C:\\NOWHERE\\ (" + bbs.Host("NOWHERE/CONFIG.KS") +
                                ": No such file or directory)\n");
  RunResult unmapped = RunShow(bbs, {}, {{"KESTRAND", "D:\\BBS"}});
  EXPECT_EQ(unmapped.Output, "zelk-show: no CONFIG.KS in D:\\BBS\\ (drive D: has no ZELK_DRIVE_D variable)\n");
}

// A listing of 65,535 records is printed whole, and the viewer's memory is
// that of a listing of a hundred: it holds one record at a time.
TEST(ZelkShow, StreamsTheLongestListing) {
  TestBbs bbs;
  WriteStandardBbs(bbs, {AreaSpec{"Big", "BIG", "C:\\FILES\\", "C:\\BBS\\", 0},
                         AreaSpec{"Small", "SMALL", "C:\\FILES\\", "C:\\BBS\\", 0}});
  auto writeListing = [&](const std::string& name, int count) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count) * FileRecord::Size);
    for (int i = 0; i < count; ++i) {
      FileRecord r = MakeFileRecord(BlankFilled("F" + std::to_string(i) + ".ZIP"), "A file of the long listing",
                                    i % 2 == 0 ? 0 : -1, i);
      bytes.append(reinterpret_cast<const char*>(r.Bytes.data()), FileRecord::Size);
    }
    WriteBytes(bbs.Host("BBS/" + name + ".FB"), bytes);
    WriteRecords(bbs.Host("BBS/" + name + ".FBE"),
                 std::vector<ExtDescRecord>{MakeExtBlock("F0.ZIP", {"second line"}, -1)});
  };
  writeListing("BIG", 65535);
  writeListing("SMALL", 100);
  // Each output goes to a file, so that this process stays small: a child's
  // peak memory counts the parent's at the fork. Under the address sanitizer
  // freed memory is held back for a while unless its quarantine is off.
  auto run = [&](const std::vector<std::string>& args, const std::string& out) {
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >\"$SHOW_OUT\"", ZELK_SHOW_BINARY};
    shell.insert(shell.end(), args.begin(), args.end());
    return RunProgram("/bin/sh", bbs, shell, {{"SHOW_OUT", bbs.Host(out)}, {"ASAN_OPTIONS", "quarantine_size_mb=0"}});
  };
  RunResult small = run({"--json", "SMALL"}, "small.json");
  RunResult big = run({"--json", "BIG"}, "big.json");
  RunResult text = run({"BIG"}, "big.txt");
  ASSERT_EQ(small.ExitCode, 0) << small.Output;
  ASSERT_EQ(big.ExitCode, 0) << big.Output;
  ASSERT_EQ(text.ExitCode, 0) << text.Output;
  // The listing alone is 9.5 MB and the output over 20 MB; a viewer that
  // kept either would show it here.
  if (PeakMemoryMeasured) {
    EXPECT_LT(big.PeakKb - small.PeakKb, 2048) << big.PeakKb << " KB against " << small.PeakKb << " KB";
    EXPECT_LT(text.PeakKb - small.PeakKb, 2048) << text.PeakKb << " KB against " << small.PeakKb << " KB";
  }

  json parsed = json::parse(ReadBytes(bbs.Host("big.json")));
  ASSERT_EQ(parsed["files"].size(), 65535u);
  EXPECT_EQ(parsed["files"][65534]["name"], "F65534  .ZIP");
  EXPECT_EQ(parsed["files"][65534]["size"], 65534);
  EXPECT_EQ(parsed["files"][65534]["extended"], json({"second line"}));
  EXPECT_EQ(parsed["files"][65533]["extended"], json::array());
  EXPECT_NE(ReadBytes(bbs.Host("big.txt")).find("\nFile 65535  F65534  .ZIP\n"), std::string::npos);
}

}  // namespace
