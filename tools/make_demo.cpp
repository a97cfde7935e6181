// Builds the sample BBS of "make demo" under DIR, every binary file written
// by the BBS writer that the tests share (drive C: is DIR):
//   zelk_demo make DIR
// DIR/BBS holds CONFIG.KS, FAREAS.DAT, ARCHIVE.DAT (ZIP through unzip),
// FILES.IDX and the listings of three areas; DIR/FILES/... the files on
// disk with FILES.BBS lists; DIR/DIZ/... the texts that tools/demo.sh packs
// into ZIP archives with their FILE_ID.DIZ.
// Each area is set up so that one run of every job shows its effect:
// descriptions in mixed case with colour codes, extended descriptions with
// a block no file references, sizes, dates and offline flags that differ
// from the disk, new list entries with continuation lines, a duplicate, and
// a CD-ROM area that the run passes over; for zelk-files a file that no
// listing holds, a list in another dialect and a duplicate.
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <stdexcept>

#include "tools/bbs_writer.h"
#include "util/calendar.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t FlagsListed = 0x0C;  // what the BBS sets on every record it creates
constexpr uint8_t PointsBySize = 2;    // CONFIG.KS points mode: from the size
constexpr uint16_t KbPerPoint = 10;

fs::path Root;

// A record file of the BBS directory.
// The extended descriptions are an hour old, as on a BBS that has been
// quiet since: no upload is on its way, and the pack drops what no file
// refers to.
template <typename Record>
void WriteRecordFile(const std::string& name, const std::vector<Record>& records) {
  std::string path = (Root / "BBS" / name).string();
  bbswriter::WriteRecordFile(path, records);
  if (!name.ends_with(".FBE")) return;
  struct timeval times[2] = {};
  times[0].tv_sec = times[1].tv_sec = time(nullptr) - 3600;
  if (utimes(path.c_str(), times) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

uint32_t Date(int year, int month, int day) {
  return ToEpochSeconds(static_cast<int16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day), 12, 0, 0);
}

// A file on disk of a given size and modification time (noon, UTC).
void WriteDiskFile(const std::string& relative, size_t size, int year, int month, int day) {
  fs::path path = Root / relative;
  WriteText(path, std::string(size, 'x'));
  struct timeval times[2] = {};
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(Date(year, month, day));
  if (utimes(path.c_str(), times) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

AreaRecord Area(const std::string& name, const std::string& listing, const std::string& files, uint8_t flags) {
  return bbswriter::MakeArea({name, listing, files, "C:\\BBS\\", flags});
}

// "FILE.ZIP" in the listing's form: the name part blank-filled to 8.
std::string Listed(const std::string& name) { return bbswriter::BlankFilled(name); }

struct Listing {
  std::string Name;
  std::string Description;
  int32_t ExtDescStart = -1;
  int32_t Size = 0;
  uint32_t FileDate = 0;
  uint8_t Flags = FlagsListed;
  uint16_t Points = 0;
  uint16_t Downloads = 0;
};

FileRecord File(const Listing& l) {
  FileRecord f = bbswriter::MakeFileRecord(Listed(l.Name), l.Description, l.ExtDescStart, l.Size);
  f.SetFileDate(l.FileDate);
  f.SetUploadDate(ToEpochSeconds(1996, 1, 15, 9, 30, 0));
  f.SetFlags(l.Flags);
  f.SetPoints(l.Points);
  f.SetDownloads(l.Downloads);
  f.SetUploader("Sysop");
  return f;
}

ExtDescRecord Block(const std::string& owner, const std::vector<std::string>& lines, int32_t next) {
  return bbswriter::MakeExtBlock(Listed(owner), lines, next);
}

void WriteConfig() {
  WriteRecordFile("CONFIG.KS", std::vector<ConfigRecord>{bbswriter::MakeConfig("C:\\BBS\\", PointsBySize, KbPerPoint)});
  WriteRecordFile("FAREAS.DAT",
                  std::vector<AreaRecord>{Area("|11Utilities", "UTILS", "C:\\FILES\\UTILS\\", 0),
                                          Area("|14Games |07and |14fun", "GAMES", "C:\\FILES\\GAMES\\", 0),
                                          Area("|12Shareware CD-ROM", "CDROM", "C:\\CDROM\\", AreaFlagCdRom)});
  WriteRecordFile("ARCHIVE.DAT", std::vector<ArchiverTableRecord>{bbswriter::MakeArchiverTable(
                                     {{1, true, "ZIP", "unzip -o -j -C -qq ~AF ~AI -d ~AP"}})});
}

// Utilities: wrong sizes and dates, a missing file, a file back on disk
// that is still flagged offline, an orphaned block, and a FILES.BBS with
// two new files, continuation lines, a duplicate and a missing file.
void WriteUtilities(std::vector<bbswriter::IndexName>& index) {
  std::vector<Listing> files = {
      {"PKVIEW.ZIP", "|15VIEWS zip AND arj ARCHIVES v2.1", 2, 18000, Date(1995, 2, 1), FlagsListed, 1, 12},
      {"DISKFIX.ARJ", "repairs ms-dos disks (NEW VERSION)", 0, 51200, Date(1995, 9, 9), FlagsListed, 5, 40},
      {"GONE.ZIP", "a file that was deleted", -1, 3000, Date(1994, 5, 5), FlagsListed, 0, 3},
      {"BACK.ZIP", "|10BACK on disk after a restore", -1, 4096, Date(1996, 1, 1), FlagsListed | FlagOffline, 0, 1},
  };
  std::vector<FileRecord> records;
  for (const Listing& l : files) records.push_back(File(l));
  WriteRecordFile("UTILS.FB", records);
  WriteRecordFile("UTILS.FBE",
                  std::vector<ExtDescRecord>{
                      Block("DISKFIX.ARJ", {"works with CD-ROM DRIVES too", "|09fixes fat and bad sectors"}, -1),
                      Block("OLDTOOL.ZIP", {"nobody points here any more"}, -1),
                      Block("PKVIEW.ZIP", {"|09shows GIF and jpg FILES", "for the bbs sysop"}, -1)});
  WriteDiskFile("FILES/UTILS/pkview.zip", 20480, 1996, 3, 14);
  WriteDiskFile("FILES/UTILS/diskfix.arj", 65536, 1996, 4, 2);
  WriteDiskFile("FILES/UTILS/back.zip", 4096, 1996, 1, 1);
  WriteText(Root / "FILES/UTILS/FILES.BBS",
            "NEWTOOL.ZIP  The list's own line, replaced by the FILE_ID.DIZ\n"
            "+ a continuation line that the DIZ replaces as well\n"
            "README.TXT   how TO use THE utilities\n"
            "+ second line of the readme's description\n"
            "| third line, marked with a bar\n"
            "PKVIEW.ZIP   a duplicate: listed already, so rejected\n"
            "NOTHERE.ZIP  no such file on disk, so not imported without /IM\n");
  WriteDiskFile("FILES/UTILS/README.TXT", 2500, 1996, 5, 1);
  // On disk, but in no listing and no list: zelk-files unlisted finds it.
  WriteDiskFile("FILES/UTILS/NEWUTIL.ZIP", 3000, 1996, 7, 1);
  WriteText(Root / "DIZ/UTILS/NEWTOOL.ZIP/FILE_ID.DIZ",
            "NEWTOOL v1.0 - a NEW tool FOR the BBS\r\n"
            "Imported from the FILE_ID.DIZ inside\r\n"
            "the zip archive, line three\r\n");
  WriteText(Root / "DIZ/UTILS/NEWTOOL.ZIP/NEWTOOL.EXE", std::string(30000, 'n'));
  for (const Listing& l : files) index.push_back({Listed(l.Name), 0});
}

// Games: colour codes in mixed case, and a FILES.BBS whose first entry is
// listed in another area (rejected) and whose second brings a DIZ of seven
// lines.
void WriteGames(std::vector<bbswriter::IndexName>& index) {
  std::vector<Listing> files = {
      {"TETRIS.ZIP", "|12FALLING |14blocks |15GAME", -1, 12000, Date(1995, 1, 1), FlagsListed, 1, 99},
      {"CHESS.ZIP", "CHESS GAME FOR DOS with |11VGA", 0, 2048, Date(1995, 1, 1), FlagsListed, 0, 7},
  };
  std::vector<FileRecord> records;
  for (const Listing& l : files) records.push_back(File(l));
  WriteRecordFile("GAMES.FB", records);
  WriteRecordFile("GAMES.FBE",
                  std::vector<ExtDescRecord>{Block("CHESS.ZIP", {"PLAYS against THE computer", "or a friend"}, 1),
                                             Block("CHESS.ZIP", {"|14TEN levels"}, -1),
                                             Block("OLD.ZIP", {"an orphaned block"}, -1)});
  WriteDiskFile("FILES/GAMES/tetris.zip", 12000, 1995, 1, 1);
  WriteDiskFile("FILES/GAMES/chess.zip", 48000, 1996, 6, 6);
  WriteText(Root / "FILES/GAMES/FILES.BBS",
            "DISKFIX.ARJ  listed in the Utilities area: a duplicate\n"
            "SPACE.ZIP    space shooter\n");
  WriteDiskFile("FILES/GAMES/DISKFIX.ARJ", 100, 1996, 1, 1);
  WriteText(Root / "DIZ/GAMES/SPACE.ZIP/FILE_ID.DIZ",
            "SPACE WARS 2.0 - shoot THE aliens\r\n"
            "line 2 of the diz\r\nline 3 of the diz\r\nline 4 of the diz\r\n"
            "line 5 of the diz\r\nline 6 of the diz\r\nline 7 goes into a second block\r\n");
  WriteText(Root / "DIZ/GAMES/SPACE.ZIP/SPACE.EXE", std::string(70000, 's'));
  // A list in another program's dialect, with size and date columns and
  // indented further lines, for zelk-files convert; BLOCKS.ZIP holds the
  // same bytes as tetris.zip, for zelk-files dupes.
  WriteDiskFile("FILES/GAMES/PACMAN.ZIP", 15000, 1996, 2, 2);
  WriteDiskFile("FILES/GAMES/BLOCKS.ZIP", 12000, 1995, 1, 1);
  WriteText(Root / "LISTS/GAMES.LST",
            "PACMAN.ZIP    15,000  02-02-96  Eat the dots, flee the ghosts\r\n"
            "                                four mazes, three lives\r\n"
            "BLOCKS.ZIP    12,000  01-01-95\r\n"
            "                                falling blocks under another name\r\n");
  for (const Listing& l : files) index.push_back({Listed(l.Name), 1});
}

// The CD-ROM area: its sizes are wrong too, but a run without /R leaves it.
void WriteCdRom(std::vector<bbswriter::IndexName>& index) {
  WriteRecordFile("CDROM.FB",
                  std::vector<FileRecord>{File({"DOOM.ZIP", "|13shareware DOOM", -1, 1, Date(1994, 1, 1)})});
  WriteRecordFile("CDROM.FBE", std::vector<ExtDescRecord>{});
  WriteDiskFile("CDROM/doom.zip", 200000, 1994, 12, 10);
  index.push_back({Listed("DOOM.ZIP"), 2});
}

// FILES.IDX: a header counting the sorted part, then every name in
// normalised order.
void WriteIndex(std::vector<bbswriter::IndexName> names) {
  std::sort(names.begin(), names.end(), [](const bbswriter::IndexName& a, const bbswriter::IndexName& b) {
    return NormalisedName(a.Name) < NormalisedName(b.Name);
  });
  WriteRecordFile("FILES.IDX", bbswriter::MakeIndex(static_cast<int16_t>(names.size() + 1), names));
}

int Make(const fs::path& dir) {
  Root = fs::absolute(dir);
  fs::create_directories(Root / "BBS");
  setenv("TZ", "UTC", 1);
  WriteConfig();
  std::vector<bbswriter::IndexName> index;
  WriteUtilities(index);
  WriteGames(index);
  WriteCdRom(index);
  WriteIndex(index);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "make") == 0) {
    try {
      return Make(argv[2]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zelk_demo: %s\n", e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "usage: zelk_demo make DIR\n");
  return 2;
}
