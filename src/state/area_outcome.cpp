/*
 * Sums change counts and turns one record's flags into counts. Flags of several treatments are
 * merged with AddDescriptionChanges before CountDescriptionChanges runs, since counting after each
 * treatment could count the record twice.
 */
#include "state/area_outcome.h"

void ChangeCounts::Add(const ChangeCounts& other) {
  Offline += other.Offline;
  Online += other.Online;
  Size += other.Size;
  Date += other.Date;
  Points += other.Points;
  Formatted += other.Formatted;
  Uppercased += other.Uppercased;
  Stripped += other.Stripped;
  Diz += other.Diz;
  Imported += other.Imported;
  Duplicates += other.Duplicates;
  Missing += other.Missing;
  Rejected += other.Rejected;
}

bool ChangeCounts::Any() const {
  return Offline || Online || Size || Date || Points || Formatted || Uppercased || Stripped || Diz || Imported ||
         Duplicates || Missing || Rejected;
}

void AddDescriptionChanges(DescriptionChanges& changes, const DescriptionChanges& more) {
  changes.Formatted |= more.Formatted;
  changes.Uppercased |= more.Uppercased;
  changes.Stripped |= more.Stripped;
}

void CountDescriptionChanges(ChangeCounts& counts, const DescriptionChanges& changes) {
  // A bool adds 0 or 1: with Formatted and Stripped set, those two counts rise by one and
  // Uppercased stays.
  counts.Formatted += changes.Formatted;
  counts.Uppercased += changes.Uppercased;
  counts.Stripped += changes.Stripped;
}
