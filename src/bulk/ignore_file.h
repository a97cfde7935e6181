// The ignore file of zelk-files unlisted: one shell pattern a line; empty
// lines and lines that start with "#" say nothing.
#pragma once

#include <string>
#include <vector>

// False with a message when the file does not read.
bool ReadIgnorePatterns(const std::string& path, std::vector<std::string>& patterns, std::string& error);
