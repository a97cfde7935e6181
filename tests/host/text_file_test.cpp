/*
 * Writes small files into a temporary tree, reads them back through the text reader and compares
 * the lines, the cut flag and the open results. A read follows one order: open, set a limit if one
 * is wanted, ask for the end before each line, then close. LinesOf wraps that order for the tests
 * that need no limit.
 */
#include "runerror/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../host/temp_tree.h"

namespace {

// Every line of a file as the reader gives them.
std::vector<std::string> LinesOf(const std::string& path) {
  TextFile file;
  EXPECT_EQ(OpenTextFile(file, path), 0);
  std::vector<std::string> lines;
  while (!TextFileAtEnd(file)) lines.push_back(ReadTextLine(file).Str());
  CloseTextFile(file);
  return lines;
}

TEST(TextFile, LineEndsCtrlZAndLongLines) {
  struct Case {
    const char* What;
    std::string Content;
    std::vector<std::string> Lines;
  };
  // The 256th character is the first 'b', so a reader that kept one character too many would show
  // it in the result.
  const std::string longLine = std::string(255, 'a') + std::string(99745, 'b');
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone", "one\rtwo\r", {"one", "two"}},
      {"LF alone", "one\ntwo\n", {"one", "two"}},
      {"mixed, no end on the last line", "a\r\n\nb\rc", {"a", "", "b", "c"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"Ctrl-Z ends the file",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"Ctrl-Z at a line start",
       "a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"Ctrl-Z alone", "\x1a", {}},
      {"NUL is a character", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"100,000 characters cut to 255", longLine + "\r\nnext\r\n", {std::string(255, 'a'), "next"}},
      {"256 characters", std::string(256, 'x') + "\ny", {std::string(255, 'x'), "y"}},
  };
  TempTree tree;
  for (const Case& c : cases) {
    tree.File("list.txt", c.Content);
    EXPECT_EQ(LinesOf(tree.Path("list.txt")), c.Lines) << c.What;
  }
}

// A limited file ends at its limit, and tells whether anything was left.
TEST(TextFile, ALimitedFileEndsAtItsLimit) {
  TempTree tree;
  tree.File("wide.txt", std::string(40000, 'w') + "\nnext\n" + std::string(30000, 'x'));
  // The file has 70006 bytes: the first LF is at offset 40000, "next" at 40001 to 40004, the
  // second LF at 40005. The limits stop after the "n", after the second LF, and twice beyond the
  // end.
  for (size_t limit : {size_t(40002), size_t(40006), size_t(70007), size_t(70008)}) {
    TextFile file;
    ASSERT_EQ(OpenTextFile(file, tree.Path("wide.txt")), 0);
    LimitTextFile(file, limit);
    std::vector<std::string> lines;
    while (!TextFileAtEnd(file)) lines.push_back(ReadTextLine(file).Str());
    EXPECT_EQ(file.Cut, limit < 70007) << limit;
    ASSERT_GE(lines.size(), 2u) << limit;
    EXPECT_EQ(lines[1], std::string("next").substr(0, limit - 40001)) << limit;
    // A limit of 40006 ends right behind an LF, which must not count as one more empty line.
    EXPECT_EQ(lines.size(), limit > 40006 ? 3u : 2u) << limit;
    CloseTextFile(file);
  }
}

// A line end split across two blocks of the reader stays one line end.
TEST(TextFile, LineEndAcrossBlocks) {
  TempTree tree;
  for (size_t at : {16383u, 16384u, 16385u}) {
    // The CR lies at offset at and the LF one further, so 16383 puts them on either side of offset
    // 16384. The at - 1 leading LFs give as many empty lines, then come "x" and "y".
    std::string content = std::string(at - 1, '\n') + "x\r\ny";
    tree.File("big.txt", content);
    std::vector<std::string> lines = LinesOf(tree.Path("big.txt"));
    ASSERT_EQ(lines.size(), at + 1) << at;
    EXPECT_EQ(lines[at - 1], "x") << at;
    EXPECT_EQ(lines[at], "y") << at;
  }
}

TEST(TextFile, OpensReadOnlyFilesAndReportsMissingOnes) {
  TempTree tree;
  tree.File("ro.txt", "line\r\n");
  chmod(tree.Path("ro.txt").c_str(), 0444);
  EXPECT_EQ(LinesOf(tree.Path("ro.txt")), std::vector<std::string>{"line"});
  TextFile file;
  EXPECT_EQ(OpenTextFile(file, tree.Path("none.txt")), 2);
  tree.Dir("sub");
  EXPECT_EQ(OpenTextFile(file, tree.Path("sub")), 5);
}

}  // namespace
