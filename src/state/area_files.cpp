/*
 * Joins listing path, listing name and extension, adding no separator or dot.
 */
#include "state/area_files.h"

CountedString AreaFileName(const AreaFiles& files, const char* extension) {
  return files.CurrentArea.ListingPath() + files.CurrentArea.ListingName() + extension;
}
