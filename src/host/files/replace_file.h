// Writing a whole file that a reader may look at any time: the new bytes go
// to a hidden temporary beside it, are flushed, and take the file's name in
// one rename, so that a reader, a kill or a power loss finds the old file or
// the new one whole, never a part.
#pragma once

#include <string>
#include <string_view>

// Replaces (or creates) the host file with the bytes. Returns 0, or the
// errno of the step that failed (the temporary is then removed again).
int ReplaceHostFile(const std::string& hostPath, std::string_view bytes);
