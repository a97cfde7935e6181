#include "util/table_hash.h"

#include <gtest/gtest.h>

#include <string>

// A name found in any letter case must land on the slot of its upper-case
// spelling, whatever its length; other bytes are not folded.
TEST(TableHash, UpperAsciiHashIsTheHashOfTheUpperCaseBytes) {
  const std::string long_name = std::string(300, 'a') + "b";
  const std::pair<std::string, std::string> cases[] = {
      {"file17.zip", "FILE17.ZIP"},
      {"Mixed.Case", "MIXED.CASE"},
      {"", ""},
      {"\xe4"
       "bc",
       "\xe4"
       "BC"},  // a byte above ASCII keeps its value
      {long_name, std::string(300, 'A') + "B"},
  };
  for (const auto& [name, upper] : cases) {
    EXPECT_EQ(HashUpperAscii(name), HashBytes(upper)) << name.substr(0, 20);
    EXPECT_EQ(HashUpperAscii(upper), HashBytes(upper)) << name.substr(0, 20);
  }
  EXPECT_NE(HashBytes("file17.zip"), HashBytes("FILE17.ZIP"));
  EXPECT_NE(HashBytes("FILE1.ZIP"), HashBytes("FILE2.ZIP"));
}

TEST(TableHash, ProbingStaysInsideThePowerOfTwoTable) {
  for (size_t slots : {size_t(16), size_t(1024)}) {
    for (uint64_t hash : {uint64_t(0), uint64_t(15), ~uint64_t(0), uint64_t(0x123456789abcdef)}) {
      size_t home = HomeSlot(hash, slots);
      EXPECT_LT(home, slots);
      EXPECT_EQ(home, hash % slots);
    }
    EXPECT_EQ(NextSlot(slots - 1, slots), 0u);
    EXPECT_EQ(NextSlot(3, slots), 4u);
  }
}
