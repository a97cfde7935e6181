/*
 * Compares names byte by byte and keeps the best candidate in picked across calls.
 */
#include "util/name_match.h"

#include "util/text.h"

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseChar(static_cast<uint8_t>(a[i])) != UpperCaseChar(static_cast<uint8_t>(b[i]))) return false;
  }
  return true;
}

bool OfferName(int32_t& picked, int32_t index, std::string_view candidate, std::string_view wanted) {
  if (candidate == wanted) {
    picked = index;
    return true;
  }
  // Only the first case-insensitive match is kept, but an exact one above still replaces it.
  if (picked < 0 && SameIgnoringCase(candidate, wanted)) picked = index;
  return false;
}
