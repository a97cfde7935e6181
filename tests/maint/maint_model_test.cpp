// The reference model itself, on small areas worked out by hand: if the
// model is wrong, its agreement with the program proves nothing.
#include "maint/maint_model.h"

#include <climits>

#include <gtest/gtest.h>

using namespace model;

namespace {

// Writes a length-prefixed text field: the length byte at the offset, then the characters. Bytes
// of the field past the text keep their old fill, which the tests on carried bytes rely on.
// Nothing checks the capacity, so a text longer than its field would run into the next one.
void PutText(std::string& bytes, size_t at, const std::string& text) {
  bytes[at] = static_cast<char>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

// Only name, description, start pointer and size are set; a start of -1 means the record has no
// chain.
std::string Record(const std::string& name, const std::string& description, int32_t start, int32_t size = 0,
                   char fill = 'r') {
  std::string r(RecordSize, fill);  // the bytes no field covers are carried, so they are not zero
  PutText(r, NameAt, name);
  PutText(r, DescriptionAt, description);
  PutInt32(r, ExtStartAt, start);
  PutInt32(r, SizeAt, size);
  return r;
}

// The next pointer is a block number, with -1 ending the chain. Lines beyond the fifth are
// ignored.
std::string Block(const std::vector<std::string>& lines, int32_t next, char fill = 'b') {
  std::string b(BlockSize, fill);
  PutText(b, OwnerAt, "OWNER");
  // Unused lines need a zero length byte: left at the fill 'b' (98), they would read as overlong
  // text instead of empty lines.
  for (size_t k = 0; k < LinesPerBlock; ++k) PutText(b, FirstLineAt + LineStride * k, k < lines.size() ? lines[k] : "");
  PutInt32(b, NextBlockAt, next);
  return b;
}

std::string Line(const std::string& blocks, size_t block, size_t k) {
  size_t at = block * BlockSize + FirstLineAt + LineStride * (k - 1);
  return blocks.substr(at + 1, static_cast<uint8_t>(blocks[at]));
}

int32_t StartOf(const std::string& listing, size_t record) {
  return GetInt32(listing, record * RecordSize + ExtStartAt);
}
int32_t NextOf(const std::string& blocks, size_t block) { return GetInt32(blocks, block * BlockSize + NextBlockAt); }

}  // namespace

// The order of equal keys is part of the expectation, so a stable sort would fail here: it would
// give 0, 1, 2 for three equal keys, not 2, 1, 0.
TEST(MaintModelSort, FollowsThePartitioningProcedureOnEqualAndSignedKeys) {
  struct Case {
    std::vector<int32_t> Keys;
    bool Descending;
    std::vector<int> Order;
  };
  const Case cases[] = {
      {{5, 5, 5}, false, {2, 1, 0}},  // equal keys: every scan stops, every pair is swapped
      {{7, 7}, false, {1, 0}},
      {{3, 1, 2}, false, {1, 2, 0}},
      {{3, 1, 2}, true, {0, 2, 1}},
      {{-5, 100, INT32_MIN}, false, {2, 0, 1}},  // dates from 2038 on count as negative
      {{65535, 0, 1}, true, {0, 2, 1}},
      {{}, false, {}},
      {{42}, true, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortedNumberOrder(c.Keys, c.Descending), c.Order) << ::testing::PrintToString(c.Keys);
  }
}

TEST(MaintModelSort, NamesCompareAsUnsignedBytesThenLength) {
  // The fifth byte decides between the two padded names, a blank (0x20) sorting before 'A' (0x41).
  // The bare "FILE" is a prefix of one of them and goes first because it is shorter.
  EXPECT_EQ(SortedNameOrder({"FILEA   .ZIP", "FILE    .ZIP", "FILE"}, false), (std::vector<int>{2, 1, 0}));
  // The first name is split into two literals so that the hex escape does not swallow the 'A'. Its
  // byte 0x80 sorts after 'Z' (0x5A); compared as signed it would be negative and come first.
  EXPECT_EQ(SortedNameOrder({"\x80"
                             "A",
                             "ZA"},
                            false),
            (std::vector<int>{1, 0}));
  EXPECT_EQ(SortedNameOrder({"B", "A", "C"}, true), (std::vector<int>{2, 0, 1}));
}

TEST(MaintModel, SortMovesWholeRecordsEvenWhenNamesRepeat) {
  AreaBytes before{Record("FOO", "first", -1, 30) + Record("FOO", "second", -1, 10) + Record("BAR", "", -1, 20), ""};
  AreaBytes after = ExpectedAfterRun(before, {.Sort = true, .SortField = 1});
  // Sizes 30, 10, 20 give the order 1, 2, 0. Two records share the name FOO, so finding records
  // again by name would mix them up.
  EXPECT_EQ(after.Listing, before.Listing.substr(RecordSize, RecordSize) +
                               before.Listing.substr(2 * RecordSize, RecordSize) +
                               before.Listing.substr(0, RecordSize));
  EXPECT_EQ(after.ExtDesc, "");
}

TEST(MaintModel, PackGivesEveryRecordItsOwnCopyInPassOrder) {
  // Two records share block 0; block 1 is reached by nothing.
  AreaBytes before{Record("A", "a", 0) + Record("B", "b", 0), Block({"shared line"}, -1) + Block({"not reached"}, -1)};
  AreaBytes after = ExpectedAfterRun(before, {.Pack = true});
  ASSERT_EQ(after.ExtDesc.size(), 2 * BlockSize);
  EXPECT_EQ(StartOf(after.Listing, 0), 0);
  EXPECT_EQ(StartOf(after.Listing, 1), 1);
  // The shared block appears twice, and the unreached one is gone.
  EXPECT_EQ(after.ExtDesc, before.ExtDesc.substr(0, BlockSize) + before.ExtDesc.substr(0, BlockSize));

  // Sorted by name descending, the records swap but keep their own chains.
  AreaBytes sorted = ExpectedAfterRun(before, {.Sort = true, .Descending = true, .Pack = true});
  EXPECT_EQ(sorted.Listing.substr(0, RecordSize), after.Listing.substr(RecordSize, RecordSize));
  // Chains are laid out in the order of the listing before the sort: A takes block 0 and B block
  // 1. B now stands first but still points at 1, so the block file is the same as without the
  // sort.
  EXPECT_EQ(StartOf(sorted.Listing, 0), 1);
  EXPECT_EQ(sorted.ExtDesc, after.ExtDesc);
}

TEST(MaintModel, PackLaysEachChainOutInOrderAndEndsBrokenChains) {
  struct Case {
    const char* What;
    std::vector<std::pair<int, int32_t>> Links;  // block -> NextBlock, of 13 blocks
    int32_t Start;
    std::vector<int> Chain;  // the blocks expected, in order
  };
  const Case cases[] = {
      {"7, 3, 12", {{7, 3}, {3, 12}, {12, -1}}, 7, {7, 3, 12}},
      {"next beyond the end", {{4, 13}}, 4, {4}},
      {"next negative", {{4, -7}}, 4, {4}},
      {"a block pointing at itself", {{5, 5}}, 5, {5}},
      {"a cycle back to the start", {{1, 2}, {2, 1}}, 1, {1, 2}},
      {"a cycle into the middle", {{0, 6}, {6, 8}, {8, 6}}, 0, {0, 6, 8}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> blocks;
    for (int k = 0; k < 13; ++k) blocks.push_back(Block({"line of " + std::to_string(k)}, -1));
    // Blocks without a link here keep -1. With blocks 0 to 12, a link to 13 is the first one out
    // of range.
    for (auto [block, next] : c.Links) PutInt32(blocks[static_cast<size_t>(block)], NextBlockAt, next);
    AreaBytes before{Record("A", "a", c.Start), ""};
    for (const std::string& b : blocks) before.ExtDesc += b;
    AreaBytes after = ExpectedAfterRun(before, {.Pack = true});
    // Must stop the test on a wrong size, since the loop below reads blocks by position.
    ASSERT_EQ(after.ExtDesc.size(), c.Chain.size() * BlockSize) << c.What;
    EXPECT_EQ(StartOf(after.Listing, 0), 0) << c.What;
    for (size_t k = 0; k < c.Chain.size(); ++k) {
      // Each text carries its old block number, so it shows which block was copied to position k.
      EXPECT_EQ(Line(after.ExtDesc, k, 1), "line of " + std::to_string(c.Chain[k])) << c.What;
      // Links are renumbered to the new positions: 7, 3, 12 becomes 0, 1, 2 with next pointers 1,
      // 2, -1. A cycle is cut at the last block not yet visited.
      EXPECT_EQ(NextOf(after.ExtDesc, k), k + 1 < c.Chain.size() ? static_cast<int32_t>(k + 1) : -1) << c.What;
    }
  }
}

TEST(MaintModel, StartPointersAreRepairedOnlyWhenTheChainIsWalked) {
  const int32_t starts[] = {1, 2, -2, INT32_MIN, INT32_MAX};  // one block only: none of them valid
  for (int32_t start : starts) {
    AreaBytes before{Record("A", "a", start), Block({"x"}, -1)};
    EXPECT_EQ(StartOf(ExpectedAfterRun(before, {.Format = true}).Listing, 0), -1) << start;
    EXPECT_EQ(StartOf(ExpectedAfterRun(before, {.Pack = true}).Listing, 0), -1) << start;
    // Sorting and upper-casing do not follow the chain, so even an invalid pointer is carried as
    // it is.
    EXPECT_EQ(StartOf(ExpectedAfterRun(before, {.Sort = true}).Listing, 0), start) << start;
    EXPECT_EQ(StartOf(ExpectedAfterRun(before, {.Caps = true}).Listing, 0), start) << start;
  }
}

TEST(MaintModel, OverlongLengthBytesReadOnlyTheirField) {
  std::string record = Record("NAME.ZIP", std::string(45, 'x'), 0x11223344);
  // The text starts at 14, so 50 characters would reach through byte 63: the whole start pointer
  // and the first byte of the size.
  record[DescriptionAt] = 50;
  AreaBytes before{record, ""};
  // No option touches the description: the length byte of 50 is carried.
  EXPECT_EQ(ExpectedAfterRun(before, {.Sort = true}).Listing, record);
  // /CR rewrites it: 45 characters, the start pointer after them untouched.
  std::string stripped = ExpectedAfterRun(before, {.Strip = true}).Listing;
  EXPECT_EQ(static_cast<uint8_t>(stripped[DescriptionAt]), 45);
  EXPECT_EQ(stripped.substr(DescriptionAt + 1, 45), std::string(45, 'x'));
  EXPECT_EQ(GetInt32(stripped, ExtStartAt), -1);  // the walk repairs it: there are no blocks
  EXPECT_EQ(stripped.substr(SizeAt), record.substr(SizeAt));
}

TEST(MaintModel, TextRewritesKeepTheOldBytesPastTheNewLength) {
  AreaBytes before{Record("A", "|15abc", -1, 0, 'q'), ""};
  std::string after = ExpectedAfterRun(before, {.Strip = true}).Listing;
  EXPECT_EQ(static_cast<uint8_t>(after[DescriptionAt]), 3);
  EXPECT_EQ(after.substr(DescriptionAt + 1, 6), "abcabc");  // "abc", then the old "abc" of "|15abc"
  // The other 39 of the field's 45 text bytes still hold the fill.
  EXPECT_EQ(after.substr(DescriptionAt + 7, 39), before.Listing.substr(DescriptionAt + 7, 39));
}

TEST(MaintModel, LinesAreTreatedUpToTheFirstEmptyLineOfEachBlock) {
  AreaBytes before{Record("A", "a", 0), Block({"|15one", "", "|15three"}, 1) + Block({"|01four", "|01five"}, -1)};
  // The chain already lies at blocks 0 and 1, so packing leaves the layout alone and both runs
  // expect the same.
  for (bool pack : {false, true}) {
    AreaBytes after = ExpectedAfterRun(before, {.Pack = pack, .Strip = true});
    EXPECT_EQ(Line(after.ExtDesc, 0, 1), "one");
    EXPECT_EQ(Line(after.ExtDesc, 0, 3), "|15three");
    EXPECT_EQ(Line(after.ExtDesc, 1, 1), "four");
    EXPECT_EQ(Line(after.ExtDesc, 1, 2), "five");
    EXPECT_EQ(NextOf(after.ExtDesc, 0), 1);
    EXPECT_EQ(NextOf(after.ExtDesc, 1), -1);
  }
}

TEST(MaintModel, PartialTailsAndEmptyAreas) {
  std::string listing = Record("B", "b", 0) + Record("A", "a", 0) + std::string(10, 't');
  std::string blocks = Block({"x"}, -1) + Block({"orphan"}, -1);
  // A torn block at the end of the .FBE: not packed, the valid pointers kept.
  AreaBytes torn{listing, blocks + std::string(100, 'u')};
  AreaBytes afterTorn = ExpectedAfterRun(torn, {.Sort = true, .Pack = true});
  EXPECT_EQ(afterTorn.ExtDesc, torn.ExtDesc);
  EXPECT_EQ(afterTorn.Listing, listing.substr(RecordSize, RecordSize) + listing.substr(0, RecordSize) + "tttttttttt");
  // Whole blocks: packed, and the listing's torn record survives the sort.
  AreaBytes whole{listing, blocks};
  AreaBytes afterWhole = ExpectedAfterRun(whole, {.Sort = true, .Pack = true});
  // The size equals the input's only because the orphan is dropped while the block shared by B and
  // A is copied twice.
  EXPECT_EQ(afterWhole.ExtDesc.size(), 2 * BlockSize);
  EXPECT_EQ(afterWhole.Listing.substr(2 * RecordSize), "tttttttttt");
  EXPECT_EQ(StartOf(afterWhole.Listing, 0), 1);  // A, the second in pass order
  // An empty listing keeps no block.
  EXPECT_EQ(ExpectedAfterRun({"", blocks}, {.Pack = true}).ExtDesc, "");
  // Twenty bytes are less than one record, so there is nothing to pack for and the tail is
  // carried.
  EXPECT_EQ(ExpectedAfterRun({std::string(20, 't'), blocks}, {.Pack = true}).Listing, std::string(20, 't'));
}

TEST(MaintModel, ListingsOf4000RecordsAreNotSorted) {
  std::string listing;
  // Sizes fall from 4000 to 1, so an ascending sort by size would have to reverse the listing.
  for (int k = 0; k < 4000; ++k) listing += Record("N", "", -1, 4000 - k);
  EXPECT_EQ(ExpectedAfterRun({listing, ""}, {.Sort = true, .SortField = 1}).Listing, listing);
  // One record less, 3999, is the largest listing that is still sorted.
  std::string fewer = listing.substr(RecordSize);
  EXPECT_NE(ExpectedAfterRun({fewer, ""}, {.Sort = true, .SortField = 1}).Listing, fewer);
}
