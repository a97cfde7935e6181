// The tables of names that options take (dialects, encodings): a value
// found by its name. Pure.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

// Sets value to the entry named name; false when no entry has that name.
template <typename Value, size_t Count>
bool ValueByName(const std::array<std::pair<const char*, Value>, Count>& table, std::string_view name, Value& value) {
  for (const auto& [entryName, entryValue] : table) {
    if (name == entryName) {
      value = entryValue;
      return true;
    }
  }
  return false;
}
