// The formatter written over its own text, as the per-area pass uses it;
// the formatter on the base x86-64 instructions, as on a processor without
// a byte shuffle, and held to sixteen characters a step, as on one without
// AVX2; and what every form reads of a text: only its length's characters,
// whatever an earlier text left in the room after them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "maint/formatter.h"
#include "maint/formatter_cases.h"

namespace {

// Lines that reach into every step of sixteen and of thirty-two
// characters, the last ones (from 240 and from 224 on) and their ends
// included, with rules and addresses at the steps' edges.
std::vector<std::string> EdgeLines() {
  std::vector<std::string> lines;
  for (const FormatCase& c : FormatterReferenceExamples()) lines.push_back(c.Input);
  for (int at : {0, 13, 14, 15, 16, 17, 30, 31, 32, 33, 47, 62, 63, 64, 65, 95, 96, 97, 127, 128, 129, 222, 223, 224,
                 225, 238, 239, 240, 241, 250, 252}) {
    for (std::string tail : {"zip", "v2", ".txt", "a 'tis", "bbs3m", "joe@x.org", "http://x", "www.x.org", "ab "}) {
      // Already formatted up to the tail, so that the tail's change is the only one.
      std::string line = (at > 0 ? "X" + std::string(size_t(at - 1), 'x') : "") + " " + tail;
      line.resize(std::min<size_t>(line.size(), 255));
      lines.push_back(line);
    }
  }
  lines.push_back("");
  lines.push_back("Hello World");         // nothing to change
  lines.push_back("Hello World ");        // only the trailing blank
  lines.push_back(std::string(255, ' '));
  return lines;
}

// The text with the room after its length filled with fill, over and over.
CountedString WithRoom(const std::string& line, const std::string& fill) {
  CountedString text(line);
  for (int k = text.Size(); k < CountedString::Capacity; ++k) {
    text.Chars[k] = fill[size_t(k - text.Size()) % fill.size()];
  }
  return text;
}

// What would start a rule, an address or a capital if it were read.
const std::vector<std::string>& RoomFills() {
  static const std::vector<std::string> fills = {"@",    "://", " 'a", "zip ", "www.x",
                                                 "v1",   ".zip", "\xFF", std::string(1, '\0')};
  return fills;
}

TEST(FormatInPlaceTest, SameTextAsTheFormatterAndTellsWhetherItChanged) {
  for (const std::string& line : EdgeLines()) {
    CountedString expected = FormatDescription(CountedString(line));
    CountedString text(line);
    bool changed = FormatDescriptionInPlace(text);
    EXPECT_EQ(text.Str(), expected.Str()) << "input «" << line << "»";
    EXPECT_EQ(changed, expected.Str() != line) << "input «" << line << "»";
  }
}

TEST(FormatInPlaceTest, FormattedTextIsLeftAsItIs) {
  for (const std::string& line : EdgeLines()) {
    CountedString text = FormatDescription(CountedString(line));
    std::string once = text.Str();
    EXPECT_FALSE(FormatDescriptionInPlace(text)) << "input «" << line << "»";
    EXPECT_EQ(text.Str(), once);
  }
}

TEST(FormatInPlaceTest, BytesPastTheLengthChangeNothing) {
  for (const std::string& line : EdgeLines()) {
    std::string expected = FormatDescription(CountedString(line)).Str();
    for (const std::string& fill : RoomFills()) {
      EXPECT_EQ(FormatDescription(WithRoom(line, fill)).Str(), expected) << "input «" << line << "», room " << fill;
      CountedString text = WithRoom(line, fill);
      FormatDescriptionInPlace(text);
      EXPECT_EQ(text.Str(), expected) << "in place, input «" << line << "», room " << fill;
    }
  }
}

// The choices narrower than the formatter's own (the widest the machine has).
const FormatterInstructions NarrowerChoices[] = {FormatterInstructions::Base, FormatterInstructions::ByteShuffle};

TEST(FormatInstructionsTest, EveryChoiceGivesTheSameResults) {
  std::vector<std::string> lines = EdgeLines();
  std::mt19937 random(4711);
  for (int n = 0; n < 50000; ++n) lines.push_back(RandomFormatterLine(random, 90));  // up to the longest a text holds
  for (const std::string& line : lines) {
    std::string expected = FormatDescription(CountedString(line)).Str();
    for (FormatterInstructions most : NarrowerChoices) {
      ASSERT_EQ(FormatDescription(CountedString(line), most).Str(), expected)
          << "input «" << line << "», choice " << int(most);
    }
  }
}

TEST(FormatInstructionsTest, BytesPastTheLengthChangeNothing) {
  for (const std::string& line : EdgeLines()) {
    std::string expected = FormatDescription(CountedString(line)).Str();
    for (const std::string& fill : RoomFills()) {
      for (FormatterInstructions most : NarrowerChoices) {
        EXPECT_EQ(FormatDescription(WithRoom(line, fill), most).Str(), expected)
            << "input «" << line << "», room " << fill << ", choice " << int(most);
      }
    }
  }
}

}  // namespace
