#include "import/run_command.h"

#include "host/files/matching_files.h"
#include "host/process/child_process.h"
#include "host/process/shell_text.h"
#include "screen/console.h"
#include "util/dos_path_parts.h"

namespace {

constexpr const char* Shell = "/bin/sh";
constexpr int CursorColumnByte = ScreenCellBytes;   // 4000
constexpr int CursorRowByte = ScreenCellBytes + 1;  // 4001

void SaveScreenAndCursor() {
  SaveScreen();
  uint8_t* saved = ScreenSaveArea();
  if (saved == nullptr) return;
  saved[CursorColumnByte] = static_cast<uint8_t>(WhereX());
  saved[CursorRowByte] = static_cast<uint8_t>(WhereY());
}

// The child may have written anywhere on the terminal, so the screen is
// drawn in full afterwards.
void RestoreScreenAndCursor() {
  RestoreScreen();
  if (const uint8_t* saved = ScreenSaveArea()) GotoXY(saved[CursorColumnByte], saved[CursorRowByte]);
  FlushScreen();
}

// A program part that holds a quote was not written as a program name
// (a template that starts with a placeholder); it is left to the shell.
bool Searchable(const std::string& programPart) {
  return !programPart.empty() && programPart.find_first_of("'\"") == std::string::npos;
}

}  // namespace

std::string SearchProgram(const std::string& programPart) {
  if (!Searchable(programPart) || programPart.size() > CountedString::Capacity) return programPart;
  CountedString part(programPart);
  if (!ExtensionPart(part).Empty()) return programPart;
  CountedString directory = DirectoryPart(part);
  for (const char* extension : {".EXE", ".COM", ".BAT"}) {
    CountedString bare = NamePart(part) + extension;
    if (FileExists(bare)) return ShellPathWord(bare);
    if (!directory.Empty() && FileExists(directory + bare)) return ShellPathWord(directory + bare);
  }
  return programPart;
}

uint8_t RunCommand(const std::string& commandLine) {
  int exitStatus = -1;
  return RunCommand(commandLine, exitStatus);
}

uint8_t RunCommand(const std::string& commandLine, int& exitStatus) {
  SaveScreenAndCursor();
  size_t blank = commandLine.find(' ');
  std::string line = SearchProgram(commandLine.substr(0, blank));
  if (blank != std::string::npos) line += commandLine.substr(blank);
  // A child on the host does not compete for this program's memory, so
  // nothing is swapped out around it; the screen is sent to the terminal first.
  FlushScreen();
  // A line with nothing in it that only the shell understands is started
  // as the shell would start it, without the shell, whose own start costs
  // as much as a small archive's extraction.
  std::vector<std::string> words;
  bool toNull = false;
  ChildOutcome outcome =
      PlainCommandWords(line, words, toNull) ? RunChildProgram(words, toNull) : RunChildProgram({Shell, "-c", line});
  uint8_t result = outcome.Stopped ? CommandStopped : static_cast<uint8_t>(outcome.StartError);
  exitStatus = outcome.ExitStatus;
  RestoreScreenAndCursor();
  return result;
}
