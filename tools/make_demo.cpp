// Builds a small sample BBS for "make demo", or prints an area's listing.
//   zelk_demo make DIR    creates DIR/BBS (CONFIG.KS, FAREAS.DAT, ARCHIVE.DAT,
//                         two areas) and DIR/FILES/...
//   zelk_demo show FILE   prints the records of a listing (.FB)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bbsdata/area_file.h"
#include "bbsdata/config.h"
#include "bbsdata/listing_records.h"

namespace fs = std::filesystem;

namespace {

void PutCounted(uint8_t* bytes, size_t offset, const std::string& text) {
  bytes[offset] = static_cast<uint8_t>(text.size());
  std::memcpy(bytes + offset + 1, text.data(), text.size());
}

void Save(const fs::path& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

template <typename Record>
void SaveRecords(const fs::path& path, const std::vector<Record>& records) {
  std::string bytes;
  for (const Record& r : records) bytes.append(reinterpret_cast<const char*>(r.Bytes.data()), Record::Size);
  Save(path, bytes.data(), bytes.size());
}

AreaRecord Area(const std::string& name, const std::string& listing, const std::string& files) {
  AreaRecord area;
  PutCounted(area.Bytes.data(), 0, name);
  PutCounted(area.Bytes.data(), 41, listing);
  PutCounted(area.Bytes.data(), 59, files);
  PutCounted(area.Bytes.data(), 328, "C:\\BBS\\");
  return area;
}

FileRecord File(const std::string& name, const std::string& description, int32_t ext, uint16_t downloads) {
  FileRecord f;
  f.SetName(name);
  f.SetDescription(description);
  f.SetExtDescStart(ext);
  f.SetDownloads(downloads);
  f.SetFlags(0x0C);
  f.SetUploader("Sysop");
  return f;
}

ExtDescRecord Block(const std::string& owner, std::vector<std::string> lines, int32_t next) {
  ExtDescRecord b;
  b.SetOwnerName(owner);
  for (size_t k = 0; k < lines.size(); ++k) b.SetLine(static_cast<int>(k + 1), lines[k]);
  b.SetNextBlock(next);
  return b;
}

int Make(const fs::path& dir) {
  fs::create_directories(dir / "BBS");
  fs::create_directories(dir / "FILES" / "UTILS");
  fs::create_directories(dir / "FILES" / "GAMES");
  ConfigRecord config;
  PutCounted(config.Bytes.data(), 2, "C:\\BBS\\");
  SetU16(config.Bytes.data(), 6770, 10);  // 10 KB per download point
  Save(dir / "BBS" / "CONFIG.KS", config.Bytes.data(), config.Bytes.size());
  SaveRecords(dir / "BBS" / "FAREAS.DAT",
              std::vector<AreaRecord>{Area("|11Utilities", "UTILS", "C:\\FILES\\UTILS\\"),
                                      Area("|14Games", "GAMES", "C:\\FILES\\GAMES\\")});
  std::string archive(3470, '\0');
  Save(dir / "BBS" / "ARCHIVE.DAT", archive.data(), archive.size());

  Save(dir / "FILES" / "UTILS" / "pkview.zip", std::string(20480, 'u').data(), 20480);
  Save(dir / "FILES" / "UTILS" / "diskfix.arj", std::string(5120, 'u').data(), 5120);
  SaveRecords(dir / "BBS" / "UTILS.FB",
              std::vector<FileRecord>{File("PKVIEW  .ZIP", "|15VIEWS zip AND arj ARCHIVES v2.1", 2, 12),
                                      File("DISKFIX .ARJ", "repairs ms-dos disks (new)", 0, 40),
                                      File("GONE    .ZIP", "a file that was deleted", -1, 3)});
  SaveRecords(dir / "BBS" / "UTILS.FBE",
              std::vector<ExtDescRecord>{Block("DISKFIX.ARJ", {"works with cd-rom drives too"}, -1),
                                         Block("OLD", {"nobody points here any more"}, -1),
                                         Block("PKVIEW.ZIP", {"|09shows gif and jpg files", "for the bbs sysop"}, -1)});
  Save(dir / "FILES" / "GAMES" / "chess.zip", std::string(2048, 'g').data(), 2048);
  SaveRecords(dir / "BBS" / "GAMES.FB",
              std::vector<FileRecord>{File("CHESS   .ZIP", "CHESS GAME FOR DOS", -1, 7)});
  SaveRecords(dir / "BBS" / "GAMES.FBE", std::vector<ExtDescRecord>{});
  return 0;
}

int Show(const fs::path& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    std::perror(file.c_str());
    return 1;
  }
  FileRecord r;
  std::printf("%-12s %-45s %8s %6s %5s %4s\n", "Name", "Description", "Size", "Points", "Ext", "Flag");
  while (std::fread(r.Bytes.data(), 1, FileRecord::Size, f) == FileRecord::Size) {
    std::printf("%-12s %-45s %8d %6u %5d %4x\n", r.Name().Str().c_str(), r.Description().Str().c_str(),
                r.FileSize(), r.Points(), r.ExtDescStart(), r.Flags());
  }
  std::fclose(f);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "make") == 0) return Make(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "show") == 0) return Show(argv[2]);
  std::fprintf(stderr, "usage: zelk_demo make DIR | show LISTING.FB\n");
  return 2;
}
