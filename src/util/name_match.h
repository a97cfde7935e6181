// How a DOS name picks one of a directory's host names, in one place for the
// directory cache and for the members of an extracted archive: the name
// spelt exactly, else the first one in byte order that is the same in ASCII
// upper case.
#pragma once

#include <cstdint>
#include <string_view>

// True when two host names are the same in ASCII upper case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Offers the candidate at index, candidates coming in byte order; picked
// (start it at -1) is then the best so far. True once the exact name is
// found: the later candidates need not be offered.
bool OfferName(int32_t& picked, int32_t index, std::string_view candidate, std::string_view wanted);
