#include "util/dos_path_parts.h"

#include <algorithm>

#include "util/text.h"

namespace {

constexpr int DirectoryCapacity = 67;  // drive, colon and a 64-character directory
constexpr int NameCapacity = 8;        // the 8 of an 8.3 name
constexpr int ExtensionCapacity = 4;   // the dot and the 3 of an 8.3 name
constexpr int SplitCapacity = 79;      // what the name and extension parts look at

// Position of the last "\", "/" or ":", 0 when there is none. The host
// takes "/" for a separator as well, so the split must agree with it.
int LastSeparator(const CountedString& path) {
  for (int pos = path.Length; pos >= 1; --pos) {
    uint8_t ch = path.At(pos);
    if (ch == '\\' || ch == '/' || ch == ':') return pos;
  }
  return 0;
}

// The file name after the directory part: everything past the last separator.
CountedString FileNameOf(const CountedString& path) {
  CountedString cut = path.Sub(1, SplitCapacity);
  int p = LastSeparator(cut);
  return cut.Sub(p + 1, cut.Length - p);
}

}  // namespace

CountedString AddBackslash(const CountedString& path) {
  CountedString result = path;
  if (path.At(path.Length) != '\\') result.Append('\\');
  return result;
}

uint8_t DriveNumber(const CountedString& path) {
  if (path.Length < 2 || path.At(2) != ':') return 0;
  return static_cast<uint8_t>(UpperCaseChar(path.At(1)) - 64);  // 'A' is 65
}

CountedString DirectoryPart(const CountedString& path) {
  return path.Sub(1, std::min(LastSeparator(path), DirectoryCapacity));
}

CountedString NamePart(const CountedString& path) {
  CountedString rest = FileNameOf(path);
  int dot = rest.Find(".");
  return rest.Sub(1, std::min(dot == 0 ? rest.Length : dot - 1, NameCapacity));
}

CountedString ExtensionPart(const CountedString& path) {
  CountedString rest = FileNameOf(path);
  int dot = rest.Find(".");
  if (dot == 0) return {};
  return rest.Sub(dot, ExtensionCapacity);
}

bool DirectoryPartCut(const CountedString& path) { return LastSeparator(path) > DirectoryCapacity; }
