#include "bulk/list_name.h"

#include <cstdint>

#include "util/text.h"

namespace {

constexpr size_t NameChars = 8;       // the name part of an 8.3 name
constexpr size_t ExtensionChars = 3;  // the extension, without its dot

// Characters no DOS file name holds: the list, the import or the BBS would
// read them as something else (a separator, a wildcard, a colour code, the
// marker of a further line).
constexpr std::string_view NotInDosNames = "\"*+,/:;<=>?[\\]|";

std::string BadCharacter(std::string_view name) {
  for (char c : name) {
    uint8_t ch = static_cast<uint8_t>(c);
    if (ch == ' ') return "a blank";
    if (ch < ' ' || ch == 127) return "a control character";
    if (NotInDosNames.find(c) != std::string_view::npos) return std::string("the character ") + c;
  }
  return "";
}

}  // namespace

std::string ListWordFor(std::string_view hostName, std::string& reason) {
  reason.clear();
  std::string bad = BadCharacter(hostName);
  size_t dot = hostName.find('.');
  std::string_view name = hostName.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? "" : hostName.substr(dot + 1);
  if (!bad.empty()) {
    reason = "the name holds " + bad + ", which a DOS name cannot";
  } else if (name.empty()) {
    reason = "the name has nothing before its dot";
  } else if (name.size() > NameChars) {
    reason = "the name part has more than 8 characters";
  } else if (extension.find('.') != std::string_view::npos) {
    reason = "the name has more than one dot";
  } else if (extension.size() > ExtensionChars) {
    reason = "the extension has more than 3 characters";
  } else if (dot != std::string_view::npos && extension.empty()) {
    reason = "the name ends in a dot, which the DOS name drops";
  }
  if (!reason.empty()) return "";
  return dot == std::string_view::npos ? std::string(hostName) + "." : std::string(hostName);
}

std::string QuotedName(std::string_view name) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    uint8_t ch = static_cast<uint8_t>(c);
    if (ch < ' ' || ch == 127) {
      out += "\\x";
      out += Hex[ch >> 4];
      out += Hex[ch & 15];
    } else {
      out += c;
    }
  }
  return out;
}
