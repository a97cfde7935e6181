/*
 * Converts text between UTF-8 and code page 437. Both directions rest on Cp437ToUtf8: typed text
 * is looked up in a map built by inverting it, and stored text goes through it byte by byte.
 * Control bytes are refused on the way in and escaped on the way out.
 */
#include "tool/cp437_text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>

#include "host/process/terminal.h"

namespace {

bool IsControl(uint8_t ch) { return ch < 0x20 || ch == 0x7F; }

// The code page 437 byte of each UTF-8 character the code page has; the
// control range is left out (its glyphs stand for control bytes).
const std::map<std::string, uint8_t>& Cp437Bytes() {
  // Built at the first call and shared by all later ones.
  static const std::map<std::string, uint8_t> bytes = [] {
    std::map<std::string, uint8_t> table;
    for (int ch = 0x20; ch <= 0xFF; ++ch) {
      if (!IsControl(static_cast<uint8_t>(ch))) table.emplace(Cp437ToUtf8(static_cast<uint8_t>(ch)), ch);
    }
    return table;
  }();
  return bytes;
}

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// cannot start one.
size_t SequenceLength(uint8_t lead) {
  // The masks test the lead's high bits: 0xC3 & 0xE0 is 0xC0, so two bytes; a continuation byte
  // such as 0x8F matches none and gives 0.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

bool Continues(std::string_view text) {
  for (size_t i = 1; i < text.size(); ++i) {
    if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

std::string Escaped(uint8_t ch) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", ch);
  return text;
}

}  // namespace

// On failure cp437 still holds the characters converted before the bad one, so use it only when
// the result is true.
bool Utf8ToCp437(std::string_view utf8, std::string& cp437, std::string& problem) {
  cp437.clear();
  size_t pos = 0;
  while (pos < utf8.size()) {
    uint8_t lead = static_cast<uint8_t>(utf8[pos]);
    size_t length = SequenceLength(lead);
    std::string_view character = utf8.substr(pos, length);
    // substr clips at the end of the text, so a truncated sequence shows as a short size. Length 0
    // must stop here, or pos would never advance.
    if (length == 0 || character.size() < length || !Continues(character)) {
      problem = "not UTF-8 text (byte " + Escaped(lead) + ")";
      return false;
    }
    // Tested before the lookup, which would also fail but put the raw control byte into the
    // message.
    if (length == 1 && IsControl(lead)) {
      problem = "a control character (" + Escaped(lead) + ")";
      return false;
    }
    auto found = Cp437Bytes().find(std::string(character));
    if (found == Cp437Bytes().end()) {
      problem = "\"" + std::string(character) + "\" is not in code page 437";
      return false;
    }
    cp437 += static_cast<char>(found->second);
    pos += length;
  }
  return true;
}

std::string Cp437ToShownUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    uint8_t ch = static_cast<uint8_t>(c);
    out += IsControl(ch) ? Escaped(ch) : std::string(Cp437ToUtf8(ch));
  }
  return out;
}
