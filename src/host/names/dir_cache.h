// What the host layer knows about the directories it looks names up in.
// A directory is read once; its entries are kept with a hash lookup by the
// upper-cased name, so that a listing of thousands of names stored in upper
// case finds its lower-case files without a directory scan per name, and a
// lookup costs the same however many entries the directory has.
//
// The program's own creates, renames and deletes update the entries in
// place. Changes by other programs are seen through change notices where
// the file system gives them (every lookup first takes in what is queued);
// elsewhere a miss checks the directory's time stamps and reads it again
// when it changed. A name that turns out not to be on disk makes the cache
// look at its directory again (NoteNameMissing).
//
// Several directories are kept, up to bounds on their number and entries;
// beyond them the least recently used goes, never one of the few in use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EntryKind : uint8_t {
  File,       // a regular file or a link to one
  Directory,  // a directory or a link to one
  Other,      // devices, sockets, dangling links
  Gone,       // deleted since the directory was read
};

// The entry a component names in a directory.
struct DirMatch {
  bool Found = false;
  std::string Name;  // the host name as on disk
  EntryKind Kind = EntryKind::Other;
};

// How current the change notices behind a lookup must be.
enum class NoticeAge : uint8_t {
  Now,     // every change another program made before the lookup is seen
  Recent,  // for a name about to be opened, by an opener that looks again
           // when the open finds it gone: a found name may come from
           // notices read a moment ago (a miss is always checked now)
};

// Looks a component up in a host directory ("" for the current directory,
// otherwise ending in '/'): the exact name, else the first ASCII
// case-insensitive match in byte order. Returns 0 or the errno that kept
// the directory from being read.
int CachedLookup(const std::string& directory, std::string_view component, DirMatch& match,
                 NoticeAge age = NoticeAge::Now);

// The ordinary files of a directory (regular, name not starting with a
// dot) whose upper-cased name is one of upperNames. Returns 0 or the errno
// that kept the directory from being read.
int CachedFilesNamed(const std::string& directory, const std::vector<std::string>& upperNames,
                     std::vector<std::string>& names);

// The same, with the directory checked for changes first, as a wildcard
// search does; for a pattern turned into the names it can match.
int CachedFilesNamedChecked(const std::string& directory, const std::vector<std::string>& upperNames,
                            std::vector<std::string>& names);

// Every ordinary file of a directory, unsorted; the directory is checked
// for changes first. Returns 0 or an errno.
int CachedFiles(const std::string& directory, std::vector<std::string>& names);

// A number that changes whenever what the cache knows may have changed, so
// that paths resolved from it can be remembered until then.
uint64_t DirectoryCacheGeneration();

// Forgets every directory, for a changed current directory and for tests.
void ForgetDirectoryCache();

// What the cache holds, for tests and benchmarks.
struct DirectoryCacheFigures {
  size_t Directories = 0;
  size_t Entries = 0;      // deleted ones not yet dropped included
  size_t Reads = 0;        // directory reads since the cache was last forgotten
  size_t Watched = 0;      // directories whose changes come as notices
  size_t NoticeReads = 0;  // times the queue of notices was read
};
DirectoryCacheFigures DirectoryCacheState();

// Tells the directory cache that the program is about to create, rename or
// delete a file in the directory of hostPath. On a directory without change
// notices, when its time stamps are still the ones the cache knows, the
// program's own change then noted updates the cache without making it read
// the directory again; a change by another program before it still does.
void NoteChangeComing(const std::string& hostPath);
// Tells the directory cache that the program itself created, renamed or
// deleted a file, so that later case-insensitive lookups stay right.
void NoteFileCreated(const std::string& hostPath);
void NoteFileDeleted(const std::string& hostPath);
// Tells the directory cache that a name it gave is not on disk (another
// program renamed it, in letter case only perhaps, or deleted it), so that
// it looks at the directory again before the name is resolved once more.
void NoteNameMissing(const std::string& hostPath);
