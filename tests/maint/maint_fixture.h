// A file area on drive T: in a fresh temporary directory, with the run's
// options, configuration and index of the test's own, fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bbsdata/archive_table.h"
#include "bbsdata/config.h"
#include "bbsdata/file_index.h"
#include "commit/area_commit.h"
#include "maint/ext_desc.h"
#include "maint/sorting.h"
#include "runerror/record_io.h"
#include "state/archive_problems.h"
#include "state/area_context.h"
#include "state/run_context.h"
#include "state/run_options.h"
#include "testlib/bbs_builder.h"

class MaintFixture : public ::testing::Test {
 protected:
  testlib::TestBbs Bbs;
  // What start-up would hold for the run: the test sets them before the
  // pass reads them through the run context.
  RunOptions Options;
  ConfigRecord Config;
  ArchiverTableRecord ArchiverTable;
  FileIndex Index;
  ArchiverChoices Choices;
  std::vector<ArchiveProblem> ArchiveProblems;
  const RunContext Run{Options, Config, ArchiverTable, Index, Choices, ArchiveProblems};
  AreaFiles Files;                        // the area's record and files, as the area loop opens them
  AreaOutcome Outcome;                    // what the area's pass counts
  AreaContext Area{Run, Files, Outcome};  // the area's pass, fresh for each test

  void SetUp() override {
    setenv("ZELK_DRIVE_T", Bbs.Root.c_str(), 1);
    std::filesystem::create_directories(Bbs.Host("FILES"));
    Files.CurrentArea = testlib::MakeArea({.Name = "Test area",
                                           .ListingName = "AREA1",
                                           .FilePath = "T:\\FILES\\",
                                           .ListingPath = "T:\\BBS\\",
                                           .Flags = 0});
  }

  void TearDown() override {
    CloseIndex(Index);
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
  std::string ListingHost(const std::string& extension) const { return Bbs.Host("BBS/AREA1" + extension); }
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
