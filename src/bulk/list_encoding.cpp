#include "bulk/list_encoding.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>

#include "bulk/list_name.h"
#include "bulk/named_values.h"
#include "host/process/terminal.h"

namespace {

constexpr std::array<std::pair<const char*, ListEncoding>, 7> Names = {{
    {"cp437", ListEncoding::Cp437},
    {"437", ListEncoding::Cp437},
    {"utf-8", ListEncoding::Utf8},
    {"utf8", ListEncoding::Utf8},
    {"latin1", ListEncoding::Latin1},
    {"latin-1", ListEncoding::Latin1},
    {"iso-8859-1", ListEncoding::Latin1},
}};

constexpr uint8_t Escape = 0x1B;
constexpr uint8_t Delete = 0x7F;
constexpr uint32_t ByteOrderMark = 0xFEFF;
constexpr char Unknown = '?';  // stands for a character code page 437 lacks

// Characters that code page 437 lacks but that lists written on Linux are
// full of, as the nearest the code page has.
constexpr std::array<std::pair<uint32_t, const char*>, 9> Nearest = {{
    {0x2018, "'"},    // left single quotation mark
    {0x2019, "'"},    // right single quotation mark
    {0x201C, "\""},   // left double quotation mark
    {0x201D, "\""},   // right double quotation mark
    {0x2013, "-"},    // en dash
    {0x2014, "-"},    // em dash
    {0x2026, "..."},  // horizontal ellipsis
    {0x00A9, "(c)"},  // copyright sign
    {0x00AE, "(R)"},  // registered sign
}};

uint32_t DecodeOne(std::string_view utf8) {
  uint8_t lead = static_cast<uint8_t>(utf8[0]);
  if (utf8.size() == 1) return lead;
  uint32_t value = lead & (0x7F >> utf8.size());
  for (size_t i = 1; i < utf8.size(); ++i) value = (value << 6) | (static_cast<uint8_t>(utf8[i]) & 0x3F);
  return value;
}

// Code page 437's byte for each Unicode character it has; its first 32
// glyphs stand for control bytes and are left out.
const std::map<uint32_t, uint8_t>& Cp437Bytes() {
  static const std::map<uint32_t, uint8_t> bytes = [] {
    std::map<uint32_t, uint8_t> table;
    for (int ch = 0x20; ch <= 0xFF; ++ch) {
      if (ch != Delete) table.emplace(DecodeOne(Cp437ToUtf8(static_cast<uint8_t>(ch))), static_cast<uint8_t>(ch));
    }
    return table;
  }();
  return bytes;
}

// The length of the well-formed UTF-8 character at pos (shortest form, no
// surrogate, at most U+10FFFF); 0 when the bytes there are none.
size_t Utf8Length(std::string_view text, size_t pos) {
  uint8_t lead = static_cast<uint8_t>(text[pos]);
  size_t length = lead < 0x80             ? 1
                  : (lead & 0xE0) == 0xC0 ? 2
                  : (lead & 0xF0) == 0xE0 ? 3
                  : (lead & 0xF8) == 0xF0 ? 4
                                          : 0;
  if (length == 0 || pos + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<uint8_t>(text[pos + i]) & 0xC0) != 0x80) return 0;
  }
  uint32_t value = DecodeOne(text.substr(pos, length));
  static constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < Smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

// Bytes at the end of a cut line that begin a character whose rest was cut off.
bool IsCutCharacter(std::string_view text, size_t pos, bool cut) {
  if (!cut) return false;
  uint8_t lead = static_cast<uint8_t>(text[pos]);
  size_t wanted = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  return wanted != 0 && pos + wanted > text.size();
}

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string EncodeUtf8(uint32_t value) {
  std::string out;
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
  return out;
}

// "U+20AC "€"", the character itself left out when it is a control one.
std::string CharacterName(uint32_t value) {
  std::string name = "U+" + Hex(value, 4);
  if (value >= 0xA0) name += " \"" + EncodeUtf8(value) + "\"";
  return name;
}

// One Unicode character as code page 437, or a note of what took its place.
void AppendCharacter(std::string& out, uint32_t value, std::vector<std::string>& changes) {
  if (value < 0x80) {
    out += static_cast<char>(value);
    return;
  }
  if (value == ByteOrderMark) return;
  auto found = Cp437Bytes().find(value);
  if (found != Cp437Bytes().end()) {
    out += static_cast<char>(found->second);
    return;
  }
  for (const auto& [character, text] : Nearest) {
    if (character == value) {
      out += text;
      return;
    }
  }
  out += Unknown;
  changes.push_back(CharacterName(value) + " is not in code page 437: written as ?");
}

std::string DecodeUtf8(std::string_view line, bool cut, std::vector<std::string>& changes) {
  std::string out;
  for (size_t pos = 0; pos < line.size();) {
    size_t length = Utf8Length(line, pos);
    if (length == 0) {
      if (IsCutCharacter(line, pos, cut)) break;  // the cut itself is reported
      changes.push_back("byte \\x" + Hex(static_cast<uint8_t>(line[pos]), 2) + " is not UTF-8: written as ?");
      out += Unknown;
      ++pos;
      continue;
    }
    AppendCharacter(out, DecodeOne(line.substr(pos, length)), changes);
    pos += length;
  }
  return out;
}

std::string DecodeLatin1(std::string_view line, std::vector<std::string>& changes) {
  std::string out;
  for (char c : line) AppendCharacter(out, static_cast<uint8_t>(c), changes);
  return out;
}

// Leaves out ESC [ parameters and a final letter; turns other control bytes into blanks.
std::string WithoutControls(const std::string& text, std::vector<std::string>& changes) {
  std::string out;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    uint8_t ch = static_cast<uint8_t>(text[pos]);
    if (ch == Escape && pos + 1 < text.size() && text[pos + 1] == '[') {
      size_t end = pos + 2;
      while (end < text.size() && (static_cast<uint8_t>(text[end]) < 0x40 || static_cast<uint8_t>(text[end]) > 0x7E))
        ++end;
      changes.push_back("an escape sequence (ESC " + QuotedName(text.substr(pos + 1, end - pos)) + ") left out");
      pos = end;
      continue;
    }
    if ((ch < 0x20 && ch != '\t') || ch == Delete) {
      changes.push_back("a control byte \\x" + Hex(ch, 2) + " written as a blank");
      out += ' ';
      continue;
    }
    out += static_cast<char>(ch);
  }
  return out;
}

}  // namespace

const char* EncodingName(ListEncoding encoding) {
  switch (encoding) {
    case ListEncoding::Utf8:
      return "utf-8";
    case ListEncoding::Latin1:
      return "latin1";
    case ListEncoding::Cp437:
      break;
  }
  return "cp437";
}

bool EncodingByName(std::string_view name, ListEncoding& encoding) { return ValueByName(Names, name, encoding); }

void CountEncodingLine(EncodingVotes& votes, std::string_view line, bool cut) {
  bool wide = false;
  for (size_t pos = 0; pos < line.size();) {
    size_t length = Utf8Length(line, pos);
    if (length == 0) {
      if (!IsCutCharacter(line, pos, cut)) ++votes.BadLines;
      return;
    }
    wide = wide || length > 1;
    pos += length;
  }
  if (wide) ++votes.Utf8Lines;
}

ListEncoding ChooseEncoding(const EncodingVotes& votes) {
  return votes.Utf8Lines > 0 && votes.BadLines == 0 ? ListEncoding::Utf8 : ListEncoding::Cp437;
}

std::string ListLineToCp437(ListEncoding encoding, std::string_view line, bool cut, std::vector<std::string>& changes) {
  std::string text;
  switch (encoding) {
    case ListEncoding::Utf8:
      text = DecodeUtf8(line, cut, changes);
      break;
    case ListEncoding::Latin1:
      text = DecodeLatin1(line, changes);
      break;
    case ListEncoding::Cp437:
      text = std::string(line);
      break;
  }
  return WithoutControls(text, changes);
}
