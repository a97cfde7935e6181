// Names put into a shell command line stay the names they are.
#include "host/process/shell_text.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace {

// What the shell makes of one word: printf prints its argument once.
std::string ThroughShell(const std::string& word) {
  std::string command = "printf '%s|' " + word;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<no shell>";
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

}  // namespace

TEST(ShellText, HostileTextIsOneWordAndRunsNothing) {
  TempTree tree;
  std::string mark = tree.Path("mark");
  const std::string texts[] = {
      "plain",
      "a b",
      "a;touch " + mark,
      "$(touch " + mark + ")",
      "`touch " + mark + "`",
      "it's",
      "'; touch " + mark + "; '",
      "\"$(touch " + mark + ")\"",
      "-rf",
      "a\\b",
      "tab\there",
      "line\nbreak",
      "$HOME",
      "*",
      "~AP",
      "",
      "a|b&c>d<e",
      "'",
      "''''",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(ThroughShell(ShellQuote(text)), text + "|") << text;
  }
  EXPECT_FALSE(tree.Exists("mark"));
}

TEST(ShellText, PathWordsAreHostPaths) {
  TempTree tree;
  tree.Dir("files");
  tree.File("files/file.zip");
  ScopedEnv drive("ZELK_DRIVE_Q", tree.Root);
  // Found in another letter case, filler blanks dropped.
  EXPECT_EQ(ShellPathWord("Q:\\FILES\\FILE    .ZIP"), ShellQuote(tree.Path("files/file.zip")));
  // A file not there is named as spelled.
  EXPECT_EQ(ShellPathWord("Q:\\FILES\\NEW.ZIP"), ShellQuote(tree.Path("files/NEW.ZIP")));
  // A directory argument ends in '/'.
  EXPECT_EQ(ShellPathWord("Q:\\FILES", true), ShellQuote(tree.Path("files/")));
  EXPECT_EQ(ShellPathWord("Q:\\FILES\\", true), ShellQuote(tree.Path("files/")));
  // A relative path cannot be taken for an option or a program on the PATH.
  EXPECT_EQ(ShellPathWord("-X.ZIP"), ShellQuote("./-X.ZIP"));
  // A drive without its variable, or a missing directory: no word at all,
  // never the DOS text as a path relative to the working directory.
  unsetenv("ZELK_DRIVE_R");
  EXPECT_EQ(ShellPathWord("R:\\A.ZIP"), "");
  EXPECT_EQ(ShellPathWord("Q:\\NONE\\A.ZIP"), "");
  EXPECT_EQ(ArchiveShellWord("R:\\A.ZIP"), "");
}

// Archivers expand wildcards in the archive's name even inside quotes.
TEST(ShellText, ArchiveWordsHoldNoWildcard) {
  TempTree tree;
  ScopedEnv drive("ZELK_DRIVE_Q", tree.Root);
  EXPECT_EQ(ArchiveShellWord("Q:\\A.ZIP"), ShellQuote(tree.Path("A.ZIP")));
  EXPECT_EQ(ArchiveShellWord("Q:\\A]B.ZIP"), ShellQuote(tree.Path("A]B.ZIP")));
  for (const char* name : {"Q:\\G[1].ZIP", "Q:\\S*.ZIP", "Q:\\Q?.ZIP"}) {
    EXPECT_EQ(ArchiveShellWord(name), "") << name;
  }
}

// Which lines start without the shell, and with which words: each one
// given words is checked against what the shell itself makes of the line.
TEST(ShellText, PlainLinesAreSplitAsTheShellSplitsThem) {
  struct Case {
    std::string Line;
    bool Plain;
    bool ToNull;
  };
  const Case cases[] = {
      {"unzip -o -j -C -qq '/f/A B.ZIP' FILE_ID.DIZ DESC.SDI -d '/t/x/' > /dev/null", true, true},
      {"arj e -y " + ShellQuote("/f/it's;$(x)") + " '/t/' FILE_ID.DIZ > /dev/null", true, true},
      {"7z e -y -ssc- -o'/t/x/' '/f/a.7z' FILE_ID.DIZ DESC.SDI", true, false},
      {"lha -xfiqw='/t/' a\\ b", true, false},
      {"  spaced\tout  ", true, false},
      {"echo a; echo b", false, false},
      {"a | b", false, false},
      {"a && b", false, false},
      {"a > file", false, false},
      {"a 2>/dev/null > /dev/null", false, false},
      {"echo $HOME", false, false},
      {"echo \"quoted\"", false, false},
      {"ls *.zip", false, false},
      {"ls ~/x", false, false},
      {"cd /tmp", false, false},
      {"exec unzip a.zip", false, false},
      {"LANG=C unzip a.zip", false, false},
      {"echo 'open", false, false},
      {"", false, false},
      {" > /dev/null", false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    bool toNull = true;
    EXPECT_EQ(PlainCommandWords(c.Line, words, toNull), c.Plain) << c.Line;
    if (!c.Plain) continue;
    EXPECT_EQ(toNull, c.ToNull) << c.Line;
    // printf in the program's place prints each word as the shell gave it.
    std::string line = c.Line;
    if (c.ToNull) line.resize(line.size() - std::string(" > /dev/null").size());
    std::string expected;
    for (const std::string& word : words) expected += word + "|";
    EXPECT_EQ(ThroughShell(line.substr(line.find_first_not_of(" \t"))), expected) << c.Line;
  }
}
