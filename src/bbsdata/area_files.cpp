/*
 * Applies ListingFileName to CurrentArea, so the name follows the area loaded.
 */
#include "bbsdata/area_files.h"

CountedString AreaFileName(const AreaFiles& files, const char* extension) {
  return ListingFileName(files.CurrentArea, extension);
}
