// The commit of a staged area beside a BBS that writes at every moment:
// its blocks and records appended before, during and after the commit's
// steps, its fields rewritten in place; and a staged commit that is not
// whole, not this area's, or in the way, refused.
#include "commit/area_commit.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "maint/ext_desc.h"
#include "maint/maint_fixture.h"
#include "maint/packing.h"
#include "maint/sorting.h"
#include "testlib/crash_harness.h"
#include "testlib/run_child.h"
#include "util/text.h"

namespace {

using testlib::BlankFilled;
using testlib::MakeExtBlock;
using testlib::MakeFileRecord;

ExtDescRecord Owned(const std::string& owner, int32_t next) { return MakeExtBlock(owner, {"of " + owner}, next); }

class AreaCommitTest : public MaintFixture {
 protected:
  CommitResult Committed;  // what the last CommitArea did

 public:
  std::string At(const std::string& extension) const { return ListingHost(extension); }

 protected:
  // The pass over the listing as it stands: walk, pack and stage each
  // record; `treat` changes the record as a pass option would.
  void Pass(void (*treat)(FileRecord&) = nullptr, bool sorted = false) {
    Options.PackExtended = true;
    BeginPacking(Area, AreaFreeSpace(Files));
    ASSERT_TRUE(Area.PackThisArea);
    if (sorted) HoldStagedRecords(Area.Commit);
    std::vector<FileRecord> listing = testlib::ReadRecords<FileRecord>(ListingHost(".FB"));
    for (const FileRecord& r : listing) {
      FileRecord treated = r;
      if (treat != nullptr) treat(treated);
      ProcessExtDesc(Area, treated, ChainOrigin::BeforePass);
      StageRecord(Area.Commit, r, treated);
    }
    FinishPacking(Area);
  }
  // The BBS's two steps of an upload: its block at the end of the .FBE,
  // then, later, its record pointing at it.
  int32_t AppendBlock(const std::string& name) {
    std::vector<ExtDescRecord> blocks = testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
    blocks.push_back(Owned(name, -1));
    testlib::WriteFreshRecords(ListingHost(".FBE"), blocks);
    return static_cast<int32_t>(blocks.size() - 1);
  }
  void AppendRecord(const std::string& name, int32_t block) {
    std::vector<FileRecord> listing = testlib::ReadRecords<FileRecord>(ListingHost(".FB"));
    listing.push_back(MakeFileRecord(name, "upload", block));
    testlib::WriteRecords(ListingHost(".FB"), listing);
  }
  void Upload(const std::string& name) { AppendRecord(name, AppendBlock(name)); }
  // The BBS counting a download of record k, in place.
  void CountDownload(size_t k, uint16_t downloads) {
    std::vector<FileRecord> listing = testlib::ReadRecords<FileRecord>(ListingHost(".FB"));
    listing[k].SetDownloads(downloads);
    testlib::WriteRecords(ListingHost(".FB"), listing);
  }
  // The owners along each record's chain, record by record.
  std::vector<std::string> Chains() {
    std::vector<ExtDescRecord> blocks = testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE"));
    std::vector<std::string> chains;
    for (const FileRecord& r : testlib::ReadRecords<FileRecord>(ListingHost(".FB"))) {
      std::string chain = r.Name().Str() + ":";
      for (int32_t at = r.ExtDescStart(); at >= 0 && static_cast<size_t>(at) < blocks.size() && chain.size() < 80;
           at = blocks[static_cast<size_t>(at)].NextBlock()) {
        chain += " " + blocks[static_cast<size_t>(at)].OwnerName().Str();
      }
      chains.push_back(chain);
    }
    return chains;
  }
  size_t BlockCount() { return testlib::ReadRecords<ExtDescRecord>(ListingHost(".FBE")).size(); }
  bool TemporariesLeft() {
    return testlib::HostFileExists(ListingHost(".$B")) || testlib::HostFileExists(ListingHost(".$BE"));
  }
  // A run killed after its mark: the temporaries stay as they are; the
  // next run opens the area afresh.
  void CrashAfterTheMark() {
    ASSERT_EQ(SealCommit(Files, Area.Commit), SealResult::Sealed);
    CloseQuietly(Area.Commit.Staged);
    CloseQuietly(Area.Commit.PackFile);
    CloseQuietly(Files.ListingFile);
    CloseQuietly(Files.ExtDescFile);
    FreshArea();
  }
  void ReopenArea() {
    MustOpenRecordFile(Files.ListingFile, AreaFileName(Files, ".FB"), FileRecord::Size);
    MustOpenRecordFile(Files.ExtDescFile, AreaFileName(Files, ".FBE"), ExtDescRecord::Size);
  }
  // The body ends the run with error 5 naming the area's file of that
  // extension.
  template <typename Body>
  void ExpectRefusal(Body body, const std::string& extension) {
    ChildResult child = RunInChild([&] { body(); }, ChildStdout::Pipe, false);
    EXPECT_EQ(child.ExitCode, 5) << child.Output;
    std::string line = "Runtime error 5: access denied: T:\\BBS\\AREA1" + extension + "\n";
    EXPECT_NE(child.Output.find(line), std::string::npos) << child.Output;
  }
  void NextRunRecovers() {
    ReopenArea();
    RecoverAreaTemporaries(Files, TemporaryNames::ListingAndPack);
  }
};

// Two records share one chain, which the pack stores twice: the pack is
// longer than the part of the file the chains reach.
void WriteSharedChain(AreaCommitTest& t, std::vector<FileRecord>& listing, std::vector<ExtDescRecord>& blocks) {
  (void)t;
  listing = {MakeFileRecord("A", "a", 0), MakeFileRecord("B", "b", 0)};
  blocks = {Owned("S", 1), Owned("S", -1)};
}

// Cause 1: a pack longer than the blocks the chains reach must not be
// copied over blocks the BBS appended after the commit's last count, by the
// commit or by the recovery of one cut off after its mark.
TEST_F(AreaCommitTest, APackLongerThanTheWalkedBlocksNeverWritesOverLaterUploads) {
  for (bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "finished by the next run" : "finished at once");
    std::vector<FileRecord> listing;
    std::vector<ExtDescRecord> blocks;
    WriteSharedChain(*this, listing, blocks);
    OpenListing(listing);
    OpenExtDesc(blocks);
    Pass();
    Upload("U");  // counted by the commit: packed with its record
    if (crash) {
      CrashAfterTheMark();
      Upload("V");
      int32_t w = AppendBlock("W");  // record still to come
      NextRunRecovers();
      AppendRecord("W", w);
    } else {
      ASSERT_EQ(SealCommit(Files, Area.Commit), SealResult::Sealed);
      Upload("V");
      int32_t w = AppendBlock("W");
      FinishCommit(Files, Area.Commit);
      AppendRecord("W", w);
    }
    EXPECT_EQ(Chains(), (std::vector<std::string>{"A: S S", "B: S S", "U: U", "V: V", "W: W"}));
    EXPECT_FALSE(TemporariesLeft());
    CloseQuietly(Files.ListingFile);
    CloseQuietly(Files.ExtDescFile);
  }
}

// Cause 2: an area without extended descriptions, whose length the open's
// own look gave as 0: an upload's block appended since is not cut.
TEST_F(AreaCommitTest, AnAreaWithoutBlocksKeepsTheBlockOfAnUploadUnderWay) {
  OpenListing({MakeFileRecord("A", "a", -1)});
  OpenExtDesc({});
  int32_t u = AppendBlock("U");
  Pass();
  Committed = CommitArea(Files, Area.Commit);
  ASSERT_FALSE(Committed.NoSpace);
  AppendRecord("U", u);
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A:", "U: U"}));
}

// Cause 3: the BBS wrote its block before the pass's last count and its
// record only after the commit's: the block lies after every block a chain
// reaches, where the commit never writes and never cuts.
TEST_F(AreaCommitTest, ABlockWhoseRecordComesAfterTheCommitIsKept) {
  OpenListing({MakeFileRecord("A", "a", 1)});
  OpenExtDesc({Owned("X", -1), Owned("A", -1)});
  int32_t u = AppendBlock("U");
  Pass();
  Committed = CommitArea(Files, Area.Commit);
  ASSERT_FALSE(Committed.NoSpace);
  AppendRecord("U", u);
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A: A", "U: U"}));
  // X kept where it was (the BBS wrote the file a moment before), A in
  // its place, and the upload's block.
  EXPECT_EQ(BlockCount(), 3u);
}

// Two nodes upload during the pass: the first's blocks come before the
// second's, whose record arrives first (before the commit's last count);
// the first's record arrives only after the commit. Each shows its own
// text, and the dead block of the quiet file before the pass is dropped.
TEST_F(AreaCommitTest, AnUploadWhoseBlocksLieBeforeAListedOnesIsKept) {
  OpenListing({MakeFileRecord("A", "a", 0)});
  OpenExtDesc({Owned("A", -1), Owned("DEAD", -1)});
  Pass();
  int32_t first = AppendBlock("U1");
  Upload("U2");
  Committed = CommitArea(Files, Area.Commit);
  ASSERT_FALSE(Committed.NoSpace);
  AppendRecord("U1", first);
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A: A", "U2: U2", "U1: U1"}));
  EXPECT_EQ(Committed.BlocksDropped, 1);
  EXPECT_EQ(Committed.BlocksKept, 1);
  EXPECT_EQ(Committed.KeptWhy, KeptBlocksReason::UploadMayBeUnderWay);
}

// Cause 4: the .FBE is cut while others hold it open, but never while
// another program holds a lock on its end (it may be appending there):
// then the dead blocks stay, and the outcome says why.
TEST_F(AreaCommitTest, TheCutIsMadeUnlessAnotherProgramLocksTheEnd) {
  enum class Bbs { Away, HoldsOpen, LocksTheEnd };
  for (Bbs bbs : {Bbs::Away, Bbs::HoldsOpen, Bbs::LocksTheEnd}) {
    SCOPED_TRACE(int(bbs));
    OpenListing({MakeFileRecord("A", "a", 2), MakeFileRecord("B", "b", 3)});
    OpenExtDesc({Owned("X", -1), Owned("Y", -1), Owned("A", -1), Owned("B", -1)});
    Pass();
    int fd = bbs == Bbs::Away ? -1 : ::open(ListingHost(".FBE").c_str(), O_RDWR);
    if (bbs == Bbs::LocksTheEnd) {
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = 3 * 257;
      lock.l_len = 0;
      ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    }
    Committed = CommitArea(Files, Area.Commit);
    ASSERT_FALSE(Committed.NoSpace);
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(Chains(), (std::vector<std::string>{"A: A", "B: B"}));
    bool locked = bbs == Bbs::LocksTheEnd;
    // Locked: the final chains at 0 and 1, then the old two, the gap of 32
    // blank blocks an upload would write into, and the staged copy.
    EXPECT_EQ(BlockCount(), locked ? 4u + 32u + 2u : 2u);
    EXPECT_EQ(Committed.KeptWhy, locked ? KeptBlocksReason::NotCut : KeptBlocksReason::None);
  }
}

// Blocks the chains reach, and unused ones before them, are replaced;
// an upload appended after the pass and counted by the commit is packed
// with its record.
TEST_F(AreaCommitTest, UploadsCountedByTheCommitArePackedWithTheirRecords) {
  OpenListing({MakeFileRecord("A", "a", 3), MakeFileRecord("B", "b", 1)});
  OpenExtDesc({Owned("X", -1), Owned("B", 2), Owned("B", -1), Owned("A", -1)});
  Pass();
  Upload("U");
  Committed = CommitArea(Files, Area.Commit);
  ASSERT_FALSE(Committed.NoSpace);
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A: A", "B: B B", "U: U"}));
  EXPECT_EQ(BlockCount(), 4u);
  EXPECT_FALSE(TemporariesLeft());
}

// A field the BBS rewrote in place after the pass read the record keeps the
// BBS's value; the fields the pass changed get the pass's. Sorted or not.
TEST_F(AreaCommitTest, DownloadsCountedDuringThePassAreKept) {
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "packed only");
    OpenListing({MakeFileRecord("C", "c", 2), MakeFileRecord("A", "a", 1), MakeFileRecord("B", "b", -1)});
    OpenExtDesc({Owned("X", -1), Owned("A", -1), Owned("C", -1)});
    Pass([](FileRecord& r) { r.SetDescription(UpperCase(r.Description())); }, sorted);
    if (sorted) SetStagedOrder(Area.Commit, {1, 2, 0});
    CountDownload(0, 7);
    CountDownload(2, 9);
    Committed = CommitArea(Files, Area.Commit);
    ASSERT_FALSE(Committed.NoSpace);
    std::vector<FileRecord> after = testlib::ReadRecords<FileRecord>(ListingHost(".FB"));
    ASSERT_EQ(after.size(), 3u);
    std::map<std::string, uint16_t> downloads;
    for (const FileRecord& r : after) {
      downloads[r.Name().Str()] = r.Downloads();
      EXPECT_EQ(r.Description().Str(), r.Name().Str());  // the pass upper-cased "a" to "A"
    }
    EXPECT_EQ(downloads, (std::map<std::string, uint16_t>{{"A", 0}, {"B", 9}, {"C", 7}}));
    EXPECT_EQ(after[0].Name().Str(), sorted ? "A" : "C");
    EXPECT_EQ(Chains()[sorted ? 0 : 1], "A: A");
  }
}

// Without room for what the copy-back adds to the .FBE, nothing of the area
// changes and the temporaries go.
TEST_F(AreaCommitTest, WithoutRoomForThePackTheAreaIsLeftAsItWas) {
  std::vector<FileRecord> listing;
  std::vector<ExtDescRecord> blocks;
  WriteSharedChain(*this, listing, blocks);
  OpenListing(listing);
  OpenExtDesc(blocks);
  std::string fb = testlib::ReadBytes(ListingHost(".FB")), fbe = testlib::ReadBytes(ListingHost(".FBE"));
  ChildResult child = RunInChild(
      [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        Pass();
        // Room for the staged listing, none for the .FBE to grow.
        rlim_t room = rlim_t(StagedListingBytes(2) + 100);
        struct rlimit limit = {room, room};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Committed = CommitArea(Files, Area.Commit);
        _exit(Committed.NoSpace ? 70 : 71);
      },
      ChildStdout::Pipe, false);
  EXPECT_EQ(child.ExitCode, 70) << child.Output;
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FB")), fb);
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FBE")), fbe);
  EXPECT_FALSE(TemporariesLeft());
}

// A marked commit that is short, damaged, or staged from another pair of
// files is never applied and never deleted: the run stops with error 5
// naming it before anything of the area changes.
TEST_F(AreaCommitTest, AMarkedCommitThatDoesNotCheckIsRefusedAndKept) {
  struct Damage {
    const char* Label;
    const char* Named;  // the file the refusal names
    void (*Apply)(AreaCommitTest&);
  };
  const Damage damages[] = {
      {"listing temporary short by a record", ".$B",
       [](AreaCommitTest& t) {
         std::filesystem::resize_file(t.At(".$B"), std::filesystem::file_size(t.At(".$B")) - 145);
       }},
      {"a staged byte flipped", ".$B",
       [](AreaCommitTest& t) {
         std::string b = testlib::ReadBytes(t.At(".$B"));
         b[145 + 20] ^= 1;
         testlib::WriteBytes(t.At(".$B"), b);
       }},
      {"a header byte flipped", ".$B",
       [](AreaCommitTest& t) {
         std::string b = testlib::ReadBytes(t.At(".$B"));
         b[17] ^= 4;
         testlib::WriteBytes(t.At(".$B"), b);
       }},
      {"pack short by a block", ".$BE",
       [](AreaCommitTest& t) {
         std::filesystem::resize_file(t.At(".$BE"), std::filesystem::file_size(t.At(".$BE")) - 257);
       }},
      {"pack deleted", ".$BE", [](AreaCommitTest& t) { std::filesystem::remove(t.At(".$BE")); }},
      {"a packed byte flipped", ".$BE",
       [](AreaCommitTest& t) {
         std::string b = testlib::ReadBytes(t.At(".$BE"));
         b[30] ^= 1;
         testlib::WriteBytes(t.At(".$BE"), b);
       }},
      {"the listing replaced by a copy", ".$B",
       [](AreaCommitTest& t) {
         testlib::WriteBytes(t.At(".FB.NEW"), testlib::ReadBytes(t.At(".FB")));
         std::filesystem::rename(t.At(".FB.NEW"), t.At(".FB"));
       }},
      {"the listing cut short", ".$B", [](AreaCommitTest& t) { std::filesystem::resize_file(t.At(".FB"), 145); }},
      // Deleted and written anew, as a restore does: the system may give the
      // new file the old inode; its birth still tells it apart.
      {"the listing deleted and written anew", ".$B",
       [](AreaCommitTest& t) {
         std::string bytes = testlib::ReadBytes(t.At(".FB"));
         std::filesystem::remove(t.At(".FB"));
         testlib::WriteBytes(t.At(".FB"), bytes);
       }},
      // The staged copy of the chains is what the records are pointed at
      // first: a .FBE without it is not the one the mark was made on.
      {"the .FBE cut before its staged copy", ".$B",
       [](AreaCommitTest& t) { std::filesystem::resize_file(t.At(".FBE"), 2 * 257); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.Label);
    std::filesystem::remove_all(Bbs.Host("BBS"));
    std::filesystem::create_directories(Bbs.Host("BBS"));
    OpenListing({MakeFileRecord("B", "b", 1), MakeFileRecord("A", "a", 0)});
    OpenExtDesc({Owned("A", -1), Owned("B", -1)});
    Pass(nullptr, true);
    SetStagedOrder(Area.Commit, {1, 0});
    CrashAfterTheMark();
    d.Apply(*this);
    testlib::TreeSnapshot before = testlib::SnapshotTree(Bbs);
    ReopenArea();
    ExpectRefusal([this] { RecoverAreaTemporaries(Files, TemporaryNames::None); }, d.Named);
    CloseQuietly(Files.ListingFile);
    CloseQuietly(Files.ExtDescFile);
    EXPECT_EQ(testlib::DescribeDifferences(before, testlib::SnapshotTree(Bbs)), "");
  }
}

// Something in the way of a temporary's name is never written through: a
// link, to a file elsewhere or to nowhere, is refused and nothing is
// created where it points.
TEST_F(AreaCommitTest, ALinkInTheWayOfATemporaryIsRefused) {
  for (const char* name : {".$B", ".$BE"}) {
    for (bool dangling : {true, false}) {
      SCOPED_TRACE(std::string(name) + (dangling ? " to nowhere" : " to a file"));
      std::filesystem::remove_all(Bbs.Host("BBS"));
      std::filesystem::create_directories(Bbs.Host("BBS"));
      std::string target = Bbs.Host("elsewhere.dat");
      std::filesystem::remove(target);
      if (!dangling) testlib::WriteBytes(target, "not the program's");
      std::filesystem::create_symlink(target, ListingHost(name));
      OpenListing({MakeFileRecord("A", "a", 0)});
      OpenExtDesc({Owned("A", -1)});
      Options.PackExtended = true;
      ExpectRefusal([this] { RecoverAreaTemporaries(Files, TemporaryNames::ListingAndPack); }, name);
      ExpectRefusal([this] { BeginPacking(Area, AreaFreeSpace(Files)); }, name);
      EXPECT_EQ(std::filesystem::exists(target), !dangling);
      if (!dangling) {
        EXPECT_EQ(testlib::ReadBytes(target), "not the program's");
      }
      CloseQuietly(Files.ListingFile);
      CloseQuietly(Files.ExtDescFile);
    }
  }
}

}  // namespace

namespace {

// The copy-back writes only over bytes the listing has, but a listing with
// holes (written sparse by a copy tool, or grown by a seek past its end)
// needs room for them: the seal reserves it before the mark, so that no
// write after the mark can meet a full disk.
TEST_F(AreaCommitTest, TheSealReservesTheListingsRoomBeforeTheMark) {
  constexpr int Records = 400;
  testlib::WriteBytes(ListingHost(".FB"), "");
  std::filesystem::resize_file(ListingHost(".FB"), Records * FileRecord::Size);  // one hole, no data
  struct stat before {};
  ASSERT_EQ(::stat(ListingHost(".FB").c_str(), &before), 0);
  if (before.st_blocks * 512 >= Records * int64_t(FileRecord::Size)) GTEST_SKIP() << "no sparse files here";
  MustOpenRecordFile(Files.ListingFile, AreaFileName(Files, ".FB"), FileRecord::Size);
  OpenExtDesc({Owned("A", -1)});  // the zero records' start pointers lead there
  Pass();
  ASSERT_EQ(SealCommit(Files, Area.Commit), SealResult::Sealed);
  struct stat after {};
  ASSERT_EQ(::stat(ListingHost(".FB").c_str(), &after), 0);
  EXPECT_GE(after.st_blocks * 512, Records * int64_t(FileRecord::Size));
  FinishCommit(Files, Area.Commit);
}

}  // namespace

namespace {

// A BBS that took the .FBE's end just before the seal added the gap writes
// its upload there a moment later, where its record points: the commit
// neither moves a chain over it nor cuts it away.
TEST_F(AreaCommitTest, AnUploadWrittenIntoTheGapIsNeitherMovedOverNorCut) {
  OpenListing({MakeFileRecord("A", "a", 0)});
  OpenExtDesc({Owned("A", -1), Owned("DEAD", -1)});
  Pass();
  ASSERT_EQ(SealCommit(Files, Area.Commit), SealResult::Sealed);
  ExtDescRecord upload = Owned("U", -1);
  int fd = ::open(ListingHost(".FBE").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, upload.Bytes.data(), ExtDescRecord::Size, 2 * ExtDescRecord::Size), 257);
  ::close(fd);
  AppendRecord("U", 2);
  FinishCommit(Files, Area.Commit);
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A: A", "U: U"}));
  EXPECT_FALSE(TemporariesLeft());
}

}  // namespace

namespace {

// Another program's lock on a record of the listing (the BBS's host takes
// one for a DOS program that locks the record it updates): the copy-back
// does not write under it. Held past the wait, the marked commit is left as
// it is, with a warning, and the next run finishes it, also then only once
// the lock is gone.
TEST_F(AreaCommitTest, ARecordLockHeldByAnotherProgramLeavesTheCommitForALaterRun) {
  OpenListing({MakeFileRecord("B", "b", 1), MakeFileRecord("A", "a", 0)});
  OpenExtDesc({Owned("A", -1), Owned("B", -1)});
  Pass(nullptr, true);
  SetStagedOrder(Area.Commit, {1, 0});
  int bbs = ::open(ListingHost(".FB").c_str(), O_RDWR);
  ASSERT_GE(bbs, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 145;  // record 1
  lock.l_len = 145;
  ASSERT_EQ(fcntl(bbs, F_OFD_SETLK, &lock), 0);
  std::string listing = testlib::ReadBytes(ListingHost(".FB"));
  Committed = CommitArea(Files, Area.Commit);
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FB")), listing);
  EXPECT_TRUE(TemporariesLeft());
  EXPECT_TRUE(Committed.LeftForLaterRun);
  EXPECT_FALSE(Committed.Committed);
  EXPECT_NE(CommitLeftText().find("lock"), std::string::npos);
  FreshArea();
  ReopenArea();
  EXPECT_FALSE(RecoverAreaTemporaries(Files, TemporaryNames::ListingAndPack));  // still held
  EXPECT_EQ(testlib::ReadBytes(ListingHost(".FB")), listing);
  ::close(bbs);
  CloseQuietly(Files.ListingFile);
  CloseQuietly(Files.ExtDescFile);
  FreshArea();
  ReopenArea();
  EXPECT_TRUE(RecoverAreaTemporaries(Files, TemporaryNames::ListingAndPack));
  EXPECT_FALSE(TemporariesLeft());
  EXPECT_EQ(Chains(), (std::vector<std::string>{"A: A", "B: B"}));
  CloseQuietly(Files.ListingFile);
  CloseQuietly(Files.ExtDescFile);
}

}  // namespace
