/*
 * Checks three lookups by table and by direct calls, without touching a file: errno to DOS error
 * number, the same for failed writes, and number to message text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/io/dos_error.h"

namespace {

struct ErrnoCase {
  int Err;
  // Tells a missing directory from a missing file: ENOENT gives 2 when false and 3 when true.
  bool OnDirectory;
  int Dos;
};

TEST(DosErrorFromErrno, MapsHostCausesToDosNumbers) {
  const ErrnoCase cases[] = {
      {0, false, 0},        {ENOENT, false, 2},   {ENOENT, true, 3},  {ENOTDIR, false, 3}, {EMFILE, false, 4},
      {ENFILE, false, 4},   {EACCES, false, 5},   {EPERM, false, 5},  {EROFS, false, 5},   {EEXIST, false, 5},
      {ENOTEMPTY, true, 5}, {EBADF, false, 6},    {EXDEV, false, 17}, {EIO, false, 100},   {ENOSPC, false, 101},
      {EDQUOT, false, 101}, {ENOMEM, false, 203},
  };
  for (const ErrnoCase& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.Err, c.OnDirectory), c.Dos) << "errno " << c.Err;
  }
}

// Only EIO differs from the general mapping: 100 there, 101 here. ENOSPC stays 101 and EACCES
// stays 5.
TEST(DosWriteErrorFromErrno, TellsAFailedWriteFromAFailedRead) {
  EXPECT_EQ(DosWriteErrorFromErrno(EIO), 101);
  EXPECT_EQ(DosWriteErrorFromErrno(ENOSPC), 101);
  EXPECT_EQ(DosWriteErrorFromErrno(EACCES), 5);
}

TEST(DosErrorMeaning, NamesEveryNumberTheHostReports) {
  const std::pair<int, std::string> cases[] = {
      {2, "file not found"},    {3, "path not found"},     {4, "too many open files"}, {5, "access denied"},
      {6, "invalid handle"},    {15, "invalid drive"},     {17, "not same device"},    {18, "no more files"},
      {100, "disk read error"}, {101, "disk write error"}, {203, "out of memory"},
  };
  for (const auto& [code, meaning] : cases) EXPECT_EQ(DosErrorMeaning(code), meaning) << code;
  // 99 is not in the table; an unknown number must still give some text.
  EXPECT_NE(std::string(DosErrorMeaning(99)), "");
}

}  // namespace
