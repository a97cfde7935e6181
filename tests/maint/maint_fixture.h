// A file area on drive T: in a fresh temporary directory, with the run's
// options and configuration back at their starting values.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bbsdata/config.h"
#include "commit/area_commit.h"
#include "maint/ext_desc.h"
#include "maint/sorting.h"
#include "runerror/record_io.h"
#include "state/area_context.h"
#include "state/run_context.h"
#include "state/run_options.h"
#include "testlib/bbs_builder.h"

class MaintFixture : public ::testing::Test {
 protected:
  testlib::TestBbs Bbs;
  // The run's settings as the pass sees them: the globals the test sets.
  const RunContext Run{Options, Config, ArchiverTable};
  AreaFiles Files;               // the area's record and files, as the area loop opens them
  AreaOutcome Outcome;           // what the area's pass counts
  AreaContext Area{Run, Files, Outcome};  // the area's pass, fresh for each test

  void SetUp() override {
    setenv("ZELK_DRIVE_T", Bbs.Root.c_str(), 1);
    std::filesystem::create_directories(Bbs.Host("FILES"));
    Options = RunOptions{};
    Config = ConfigRecord{};
    Files.CurrentArea = testlib::MakeArea(
        {.Name = "Test area", .ListingName = "AREA1", .FilePath = "T:\\FILES\\",
         .ListingPath = "T:\\BBS\\", .Flags = 0});
  }

  void TearDown() override {
    CloseQuietly(Files.ListingFile);
    CloseQuietly(Files.ExtDescFile);
    CloseQuietly(Area.Commit.Staged);
    CloseQuietly(Area.Commit.PackFile);
    unsetenv("ZELK_DRIVE_T");
  }

  // A new pass over the same area, as a second run starts it (the context
  // holds references, so it is made anew rather than assigned).
  void FreshArea() {
    Area.~AreaContext();
    Outcome = AreaOutcome{};
    ::new (&Area) AreaContext{Run, Files, Outcome};
  }

  // Host path of one of the area's listing files, by extension (".FB", ...).
  std::string ListingHost(const std::string& extension) const {
    return Bbs.Host("BBS/AREA1" + extension);
  }
  std::string FileHost(const std::string& name) const { return Bbs.Host("FILES/" + name); }

  void OpenListing(const std::vector<FileRecord>& records) {
    testlib::WriteRecords(ListingHost(".FB"), records);
    MustOpenRecordFile(Files.ListingFile, AreaFileName(Files, ".FB"), FileRecord::Size);
  }
  void OpenExtDesc(const std::vector<ExtDescRecord>& blocks) {
    testlib::WriteRecords(ListingHost(".FBE"), blocks);
    MustOpenRecordFile(Files.ExtDescFile, AreaFileName(Files, ".FBE"), ExtDescRecord::Size);
  }
};
