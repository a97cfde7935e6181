// Which reader takes an archive type's description files on this host.
#include "import/archiver_choice.h"

#include <gtest/gtest.h>

namespace {

ArchiverChoice Choose(const std::string& extension, const std::string& command, ArchiverMode mode) {
  ArchiverTableRecord table{};
  table.SetActive(4, true);
  table.SetExtension(4, extension);
  table.SetExtractCommand(4, command);
  return ChooseArchiver(table, 4, mode);
}

}  // namespace

TEST(ArchiverChoice, TheBuiltInReaderWhereTheCommandCannotRunOrWhenAsked) {
  constexpr ArchiverUse B = ArchiverUse::BuiltIn, C = ArchiverUse::Command;
  struct Case {
    std::string Extension, Command;
    ArchiverUse Auto, BuiltIn, Commands;
  };
  const Case cases[] = {
      {"ZIP", "PKUNZIP -o ~AF ~AI ~AP", B, B, C},  // a DOS program, not on the host
      {"zip", "pkunzip.exe ~AF", B, B, C},         // in any case
      {"ZIP", "unzip -o -j -C -qq ~AF ~AI -d ~AP", C, B, C},
      {"7Z", "/bin/sh -c true", C, B, C},        // a path that is there
      {"RAR", "/no/such/unrar e ~AF", B, B, C},  // one that is not
      {"CAB", "", B, B, C},                      // nothing to run
      {"LZH", "   ", B, B, C},
      {"ARJ", "ARJ.EXE e ~AF ~AP ~AI", C, C, C},  // a type the reader does not read
      {"ZOO", "zoo x ~AF", C, C, C},
      // What the shell reads itself is left to it.
      {"ZIP", "read x || echo ~AF", C, B, C},
      {"ZIP", "(sleep 1; unzip ~AF)", C, B, C},
      {"ZIP", "'unzip' ~AF", C, B, C},
      {"ZIP", "~AF", C, B, C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Extension + " " + c.Command);
    EXPECT_EQ(Choose(c.Extension, c.Command, ArchiverMode::Auto).Use, c.Auto);
    EXPECT_EQ(Choose(c.Extension, c.Command, ArchiverMode::BuiltIn).Use, c.BuiltIn);
    EXPECT_EQ(Choose(c.Extension, c.Command, ArchiverMode::Commands).Use, c.Commands);
  }
  ArchiverChoice dos = Choose("ZIP", "PKUNZIP -o ~AF", ArchiverMode::Auto);
  EXPECT_EQ(dos.Program, "PKUNZIP");
  EXPECT_FALSE(dos.ProgramHere);
  EXPECT_TRUE(dos.ReaderReads);
  EXPECT_EQ(ChoiceText(dos, ArchiverMode::Auto), "built-in reader (PKUNZIP is not on this host)");
}
