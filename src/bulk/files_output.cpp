#include "bulk/files_output.h"

#include "host/process/terminal.h"

namespace {

constexpr size_t FlushBytes = 64 * 1024;  // written in pieces of about this size

// Standard output not yet written: one for the process, as standard
// output is, so kept here behind the functions that write to it.
std::string Pending;

}  // namespace

void Emit(std::string_view bytes) {
  Pending += bytes;
  if (Pending.size() >= FlushBytes) EmitFlush();
}

void EmitFlush() {
  WriteStdout(Pending);
  Pending.clear();
}

void Warn(const std::string& message) {
  // What is printed so far goes first, so that both streams read in order
  // when they go to one place.
  EmitFlush();
  WriteStderr("zelk-files: " + message + "\n");
}
