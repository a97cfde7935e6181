// The dry run's overlay on a scratch tree: every change goes to a copy, the
// program sees the files as the run left them, the disk stays as it was.
// The overlay stays on for the rest of a process, so each test runs in a
// child process and reports what it found on its standard output.
#include "host/faults/dry_run_overlay.h"

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/files/file_ops.h"
#include "host/files/record_file.h"
#include "host/files/record_run.h"
#include "host/names/dir_search.h"
#include "temp_tree.h"
#include "testlib/run_child.h"

namespace {

// A time long past, so a stamp set during the run cannot equal it.
constexpr time_t March2000 = 951868800;

// What a child found wrong, one line each; empty when all held.
struct Findings {
  // Gathered as text because a failed EXPECT inside the child would not reach the parent's test
  // result.
  std::ostringstream Text;
  template <typename A, typename B>
  void Equal(const A& actual, const B& expected, const char* what) {
    if (!(actual == expected)) Text << what << ": got " << actual << ", want " << expected << "\n";
  }
  void True(bool holds, const char* what) {
    if (!holds) Text << what << "\n";
  }
  // Must be the last call in each child: without it the findings are lost and the test passes.
  // Writes straight to the descriptor, so nothing waits in a buffer when the child ends.
  void Report() {
    std::string text = Text.str();
    if (!text.empty()) ::write(STDOUT_FILENO, text.data(), text.size());
  }
};

// Reads through a plain stream and not the host's file calls, so it shows the disk and not the
// overlay. A missing file gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins the names in the order found, each followed by a blank, so a comparison checks the order
// too. No match gives an empty string.
std::string Names(const CountedString& pattern) {
  std::vector<CountedString> names;
  FindFiles(pattern, names);
  std::string text;
  for (const CountedString& n : names) text += n.Str() + " ";
  return text;
}

// Needs a file opened with record size 1, as the buffer is a single byte, and moves the file's
// position. A failed read gives "?".
std::string ByteAt(RecordFile& file, int64_t record) {
  char byte = 0;
  SeekRecord(file, record);
  return TryReadRecord(file, &byte) == 0 ? std::string(1, byte) : std::string("?");
}

// The order of the members matters: each variable takes its value from the directory declared
// above it. TMPDIR gets a directory of its own, so that a copy left there under a name would show.
struct Overlaid {
  TempTree Tree;
  ScopedEnv Drive{"ZELK_DRIVE_Q", Tree.Root};
  testlib::TempDir Temporary{"zelk-overlay-tmp"};
  ScopedEnv Tmp{"TMPDIR", Temporary.Root};
};

void ExpectChildClean(const ChildResult& child) {
  // Empty output alone proves nothing, as a child that crashed early prints nothing either; the
  // exit code shows that the body ran to its end.
  EXPECT_EQ(child.ExitCode, BodyReturned);
  EXPECT_EQ(child.Output, "");
}

}  // namespace

TEST(DryRunOverlay, FirstChangeCopiesAndEveryOpenDescriptorFollows) {
  Overlaid o;
  o.Tree.File("DATA.DAT", "abcd");
  struct utimbuf stamp {
    March2000, March2000
  };
  ASSERT_EQ(utime(o.Tree.Path("DATA.DAT").c_str(), &stamp), 0);
  ExpectChildClean(RunInChild([&] {
    Findings f;
    f.Equal(StartOverlay(), 0, "StartOverlay");
    // a and b are opened before the first change and c after it, so b must be moved to the copy
    // while it is open.
    RecordFile a, b, c;
    f.Equal(OpenRecordFile(a, "Q:\\DATA.DAT", 1), 0, "open a");
    f.Equal(OpenRecordFile(b, "Q:\\data.dat", 1), 0, "open b");
    char x = 'X';
    SeekRecord(a, 0);
    f.Equal(TryWriteRecord(a, &x), 0, "write through a");
    f.Equal(ByteAt(b, 0), std::string("X"), "b reads what a wrote");
    f.Equal(OpenRecordFile(c, "Q:\\DATA.DAT", 1), 0, "open c");
    f.Equal(ByteAt(c, 0), std::string("X"), "a later open reads the copy");
    DosDateTime when;
    f.Equal(TryFileTimeStamp(b, when), 0, "time stamp");
    // With one-byte records, truncating at 2 turns "Xbcd" into "Xb". The append through b then
    // starts at record 2 and leaves "Xbyz".
    SeekRecord(c, 2);
    f.Equal(TryTruncateAtPosition(c), 0, "truncate");
    int64_t count = 0;
    f.Equal(TryRecordCount(a, count), 0, "count");
    f.Equal(count, int64_t(2), "length after the truncate, seen through a");
    int64_t first = -1;
    f.Equal(TryAppendRecordRun(b, "yz", 2, first), 0, "append");
    f.Equal(first, int64_t(2), "appended at the copy's end");
    f.Equal(ReadAll(o.Tree.Path("DATA.DAT")), std::string("abcd"), "the disk keeps its bytes");
    struct stat st;
    f.True(stat(o.Tree.Path("DATA.DAT").c_str(), &st) == 0 && st.st_mtime == March2000, "the disk keeps its time");
    f.True(std::filesystem::is_empty(o.Temporary.Root), "the copies have no name in TMPDIR");
    f.Report();
  }));
}

// No copy before the first change; a copy answers with the file's mode and
// time stamp until it is written, and with a new stamp after, as the file
// itself would.
TEST(DryRunOverlay, CopyIsMadeAtTheFirstChangeAndAnswersAsTheFile) {
  Overlaid o;
  o.Tree.File("SAME.DAT", "12");
  o.Tree.File("MOVE.DAT", "34");
  struct utimbuf stamp {
    March2000, March2000
  };
  ASSERT_EQ(utime(o.Tree.Path("SAME.DAT").c_str(), &stamp), 0);
  ASSERT_EQ(utime(o.Tree.Path("MOVE.DAT").c_str(), &stamp), 0);
  // An unusual mode, so that a copy made with default permissions would be noticed.
  ASSERT_EQ(chmod(o.Tree.Path("MOVE.DAT").c_str(), 0640), 0);
  ExpectChildClean(RunInChild([&] {
    Findings f;
    StartOverlay();
    RecordFile file;
    OpenRecordFile(file, "Q:\\SAME.DAT", 1);
    // The path to open is the file's own until a copy exists, so opening alone must not make one.
    f.Equal(OverlaidOpenPath(o.Tree.Path("SAME.DAT")), o.Tree.Path("SAME.DAT"), "no copy before a change");
    char one = '1';
    SeekRecord(file, 0);
    TryWriteRecord(file, &one);  // the same byte again: a change all the same
    f.True(OverlaidOpenPath(o.Tree.Path("SAME.DAT")) != o.Tree.Path("SAME.DAT"), "a copy after the change");
    struct stat st;
    f.True(fstat(file.Fd, &st) == 0 && st.st_mtime != March2000, "a written copy has a new stamp");
    f.Equal(RenameDosFile("Q:\\MOVE.DAT", "Q:\\MOVED.DAT"), 0, "rename");
    // The mask drops the file type bits and leaves the permissions for the comparison.
    f.True(OverlaidStat(o.Tree.Path("MOVED.DAT"), st) == 0 && st.st_mtime == March2000 && (st.st_mode & 07777) == 0640,
           "a copy not written keeps the file's stamp and mode");
    f.Equal(OverlaidStat(o.Tree.Path("MOVE.DAT"), st), ENOENT, "the old name is gone");
    f.Report();
  }));
}

TEST(DryRunOverlay, CreatedDeletedAndRenamedFilesAsTheRunLeftThem) {
  Overlaid o;
  o.Tree.File("OLD.DAT", "old");
  o.Tree.File("FILES.BBS", "list");
  o.Tree.File("KEEP.DAT", "keep");
  ExpectChildClean(RunInChild([&] {
    Findings f;
    StartOverlay();
    RecordFile created;
    f.Equal(CreateRecordFile(created, "Q:\\NEW.$B", 1), 0, "create");
    // The record size is 1, so only the "n" is written, not the closing zero.
    f.Equal(TryWriteRecord(created, "n"), 0, "write the new file");
    f.Equal(Names("Q:\\*.*"), std::string("FILES.BBS KEEP.DAT NEW.$B OLD.DAT "), "search sees the new file");
    RecordFile reopened;
    f.Equal(OpenRecordFile(reopened, "Q:\\new.$b", 1), 0, "open in another letter case");
    f.Equal(ByteAt(reopened, 0), std::string("n"), "its bytes");
    // This file exists on disk and cannot be removed there, so the overlay has to hide its name
    // from searches and opens alike.
    f.Equal(DeleteDosFile("Q:\\FILES.BBS"), 0, "delete a list");
    f.Equal(Names("Q:\\FILES.BB?"), std::string(""), "the list is gone for the search");
    RecordFile gone;
    f.Equal(OpenRecordFile(gone, "Q:\\FILES.BBS", 1), 2, "and for an open");
    f.Equal(RenameDosFile("Q:\\OLD.DAT", "Q:\\MOVED.DAT"), 0, "rename");
    RecordFile moved;
    f.Equal(OpenRecordFile(moved, "Q:\\MOVED.DAT", 1), 0, "open under the new name");
    f.Equal(ByteAt(moved, 2), std::string("d"), "the old file's bytes");
    f.Equal(DeleteDosFile("Q:\\NEW.$B"), 0, "delete the created file");
    f.Equal(Names("Q:\\*.*"), std::string("KEEP.DAT MOVED.DAT "), "search after all that");
    // The overlay must lift the deletion for this name, and the new empty file must not touch the
    // "list" still on disk.
    f.Equal(CreateRecordFile(created, "Q:\\FILES.BBS", 1), 0, "create under a deleted name");
    f.Equal(Names("Q:\\FILES.BB?"), std::string("FILES.BBS "), "the name is back");
    // The disk: as it was.
    f.True(o.Tree.Exists("OLD.DAT") && o.Tree.Exists("FILES.BBS") && !o.Tree.Exists("MOVED.DAT") &&
               !o.Tree.Exists("NEW.$B"),
           "names on disk unchanged");
    f.Equal(ReadAll(o.Tree.Path("FILES.BBS")), std::string("list"), "the list's bytes on disk");
    f.True(std::filesystem::is_empty(o.Temporary.Root), "nothing named in TMPDIR");
    f.Report();
  }));
}
