// A file's contents read from start to end in large blocks, for the
// comparison of files by their bytes (zelk-files dupes). Read only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Which file a path reaches and how long it is, without reading it.
struct ContentFacts {
  int64_t Size = 0;
  uint64_t Device = 0;
  uint64_t Inode = 0;
  bool Regular = false;
};
// 0, or the DOS error of the failed stat (2 when the file is not there).
int ContentFactsOf(const std::string& hostPath, ContentFacts& facts);

struct ContentFile {
  int Fd = -1;
};
// Opens for reading from the start, telling the system the file is read
// once in order: 0 or the DOS error.
int OpenContentFile(const std::string& hostPath, ContentFile& file);
// Reads up to count bytes; got is 0 only at the end. 0 or the DOS error.
int ReadContent(ContentFile& file, char* buffer, size_t count, size_t& got);
void CloseContentFile(ContentFile& file);
// Asks the system to drop the file's pages from its cache (for measuring
// reads from the disk); 0 or the DOS error.
int DropCachedContent(const std::string& hostPath);
