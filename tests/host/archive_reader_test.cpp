// The built-in reader: which member of an uploader's archive counts as the
// description, and how much of it is ever held.
#include "host/files/archive_reader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "temp_tree.h"
#include "testlib/archives.h"
#include "testlib/bbs_builder.h"

namespace {

const std::vector<std::string> Wanted = {"FILE_ID.DIZ", "DESC.SDI"};

// One entry of a tar archive written by hand, so that an archive can hold
// what no archiver writes: names that climb out, hard links, devices.
struct TarEntry {
  std::string Name;
  char Type = '0';  // '0' file, '1' hard link, '2' symbolic link, '5' directory, '6' FIFO
  std::string Content = "";
  std::string Link = "";
};

void PutOctal(char* field, size_t width, uint64_t value) {
  std::snprintf(field, width, "%0*llo", int(width - 1), static_cast<unsigned long long>(value));
}

std::string Tar(const std::vector<TarEntry>& entries) {
  std::string out;
  for (const TarEntry& e : entries) {
    char header[512] = {};
    std::memcpy(header, e.Name.data(), std::min<size_t>(e.Name.size(), 100));
    PutOctal(header + 100, 8, 0644);
    PutOctal(header + 108, 8, 0);
    PutOctal(header + 116, 8, 0);
    PutOctal(header + 124, 12, e.Type == '0' ? e.Content.size() : 0);
    PutOctal(header + 136, 12, 0);
    header[156] = e.Type;
    std::memcpy(header + 157, e.Link.data(), std::min<size_t>(e.Link.size(), 100));
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char ch : header) sum += ch;
    std::snprintf(header + 148, 8, "%06o", sum);
    out.append(header, sizeof header);
    if (e.Type == '0') {
      out += e.Content;
      out.append((512 - e.Content.size() % 512) % 512, '\0');
    }
  }
  out.append(1024, '\0');
  return out;
}

std::string WantedText(const ArchiveMemberText& text) {
  return text.Member < 0 ? "(none)" : Wanted[size_t(text.Member)] + ": " + text.Bytes;
}

}  // namespace

// Only a regular member at the top counts; the rest are passed over, and
// the member that is left is read.
TEST(ArchiveReader, OnlyAPlainMemberAtTheTopCounts) {
  TempTree tree;
  struct Case {
    const char* What;
    std::vector<TarEntry> Entries;
    std::string Expected;
  };
  const Case cases[] = {
      {"climbs out", {{"../FILE_ID.DIZ", '0', "Up"}, {"DESC.SDI", '0', "Sdi"}}, "DESC.SDI: Sdi"},
      {"absolute", {{"/FILE_ID.DIZ", '0', "Root"}}, "(none)"},
      {"in a directory", {{"sub/FILE_ID.DIZ", '0', "Sub"}, {"a\\FILE_ID.DIZ", '0', "Dos path"}}, "(none)"},
      {"hard link", {{"FILE_ID.DIZ", '1', "", "/etc/passwd"}}, "(none)"},
      {"symbolic link", {{"FILE_ID.DIZ", '2', "", "/etc/passwd"}}, "(none)"},
      {"directory", {{"FILE_ID.DIZ/", '5'}, {"FILE_ID.DIZ/x", '0', "Inner"}}, "(none)"},
      {"fifo", {{"FILE_ID.DIZ", '6'}}, "(none)"},
      {"dot slash", {{"./FILE_ID.DIZ", '0', "Dotted"}}, "FILE_ID.DIZ: Dotted"},
      {"diz after sdi", {{"DESC.SDI", '0', "Sdi"}, {"file_id.diz", '0', "Diz"}}, "FILE_ID.DIZ: Diz"},
      {"exact case wins", {{"file_id.diz", '0', "Lower"}, {"FILE_ID.DIZ", '0', "Upper"}}, "FILE_ID.DIZ: Upper"},
      {"first in another case", {{"File_Id.Diz", '0', "Mixed"}, {"file_id.diz", '0', "Lower"}}, "FILE_ID.DIZ: Mixed"},
      {"neither", {{"README.TXT", '0', "x"}}, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::string path = tree.Path("a.tar");
    testlib::WriteBytes(path, Tar(c.Entries));
    EXPECT_EQ(WantedText(ReadArchiveMember(path, Wanted, 1000, 0)), c.Expected);
  }
}

// What is no archive, or not there, or no regular file, reads as nothing,
// and a FIFO in an archive's place does not make the reader wait.
TEST(ArchiveReader, WhatIsNoArchiveReadsAsNothing) {
  TempTree tree;
  tree.File("text.zip", "FILE_ID.DIZ is not an archive\r\n");
  tree.File("empty.zip", "");
  tree.Dir("dir.zip");
  ASSERT_EQ(mkfifo(tree.Path("pipe.zip").c_str(), 0644), 0);
  for (const char* name : {"text.zip", "empty.zip", "dir.zip", "pipe.zip", "gone.zip"}) {
    EXPECT_EQ(ReadArchiveMember(tree.Path(name), Wanted, 1000, 0).Member, -1) << name;
  }
}

// A member is read up to the limit and no further: the text holds exactly
// the limit and says there was more.
TEST(ArchiveReader, AMemberIsReadUpToTheLimit) {
  TempTree tree;
  std::string path = tree.Path("a.tar");
  testlib::WriteBytes(path, Tar({{"FILE_ID.DIZ", '0', std::string(5000, 'x')}}));
  for (size_t limit : {size_t(4999), size_t(5000), size_t(6000)}) {
    ArchiveMemberText text = ReadArchiveMember(path, Wanted, limit, 0);
    EXPECT_EQ(text.Member, 0);
    EXPECT_EQ(text.Bytes.size(), std::min<size_t>(limit, 5000)) << limit;
    EXPECT_EQ(text.Cut, limit < 5000) << limit;
  }
}

// The kinds the machine can make, read by the reader itself.
TEST(ArchiveReader, ReadsTheArchiversKinds) {
  TempTree tree;
  for (const std::string kind : {"ZIP", "LZH", "7Z"}) {
    if (kind != "LZH" && !testlib::HaveProgram(kind == "ZIP" ? "zip" : "7z")) continue;
    SCOPED_TRACE(kind);
    std::string path = tree.Path("a." + kind);
    testlib::MakeArchive(kind, path, {{"README.TXT", "x"}, {"DESC.SDI", "Sdi\r\n"}, {"FILE_ID.DIZ", "Diz\r\n"}});
    EXPECT_EQ(WantedText(ReadArchiveMember(path, Wanted, 1000, 0)), "FILE_ID.DIZ: Diz\r\n");
    EXPECT_TRUE(BuiltInReaderReads(kind));
  }
  for (const char* type : {"zip", "Lzh", "LHA", "7z", "RAR", "cab", "TAR"})
    EXPECT_TRUE(BuiltInReaderReads(type)) << type;
  for (const char* type : {"ARJ", "ARC", "ZOO", "", "ZI", "ZIPX"}) EXPECT_FALSE(BuiltInReaderReads(type)) << type;
}
