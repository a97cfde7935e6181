// Real archives made at test time with the archivers of the host (no
// binary archive is kept in the repository), the ARCHIVE.DAT templates that
// extract from them, and a private copy of the program, whose directory
// holds the extraction directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "testlib/bbs_builder.h"

namespace testlib {

struct Member {
  std::string Name;  // may hold '/': stored with that directory
  std::string Content;
  std::string LinkTarget = "";  // not empty: stored as a symbolic link to it
  mode_t Mode = 0644;
};

// True when the program is on the PATH.
bool HaveProgram(const std::string& name);

// The archive kinds: "ZIP", "ARJ", "LZH", "7Z". The program that extracts
// each (unzip, arj, lha, 7z) and a template for it that was tried on Debian.
std::string ExtractProgram(const std::string& kind);
std::string ExtractTemplate(const std::string& kind);
// True when the machine can make and extract archives of the kind.
bool CanUse(const std::string& kind);

// Makes an archive at hostPath with the kind's own tool (zip, arj, 7z); an
// LZH archive is written directly (level-0 headers, stored), since the
// host's lha only extracts. Links are stored as links by zip only.
void MakeArchive(const std::string& kind, const std::string& hostPath, const std::vector<Member>& members);

// ARCHIVE.DAT with these slots set.
using Slot = bbswriter::ArchiverSlot;
void WriteArchiveSlots(const TestBbs& bbs, const std::vector<Slot>& slots);

// A copy of the program (or of another build of it, such as the one with
// the fault switch) in Root/<directory>/zelk; its extraction directory is
// Root/<directory>/$$ZELK$$.TMP.
std::string CopyProgram(const TestBbs& bbs, const std::string& directory = "PROG",
                        const std::string& binary = ZELK_BINARY);

}  // namespace testlib
