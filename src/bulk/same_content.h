// Whether files hold the same bytes: a hash of the whole contents (XXH3
// of xxHash) to sort out the files that cannot be equal, then a
// comparison byte by byte of those that may be.
#pragma once

#include <cstdint>
#include <string>

// The XXH3 64-bit hash of the file's contents: 0 or the DOS error.
int HashContent(const std::string& hostPath, uint64_t& hash);
// Compares two files byte by byte: 0 (same tells the answer) or the DOS
// error of the one that failed, whose path is then in failedPath.
int CompareContent(const std::string& a, const std::string& b, bool& same, std::string& failedPath);
