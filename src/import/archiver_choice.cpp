/*
 * Decides whether an archive type is read by the built-in reader or by its configured command, and
 * words that decision for the operator. The command's first word is looked up on the host, the
 * reader is asked about the extension, and the mode weighs the two answers. The text is worked out
 * again from the stored answers, so it needs the same mode that the choice was made under.
 */
#include "import/archiver_choice.h"

#include "host/files/archive_reader.h"
#include "host/process/child_process.h"
#include "host/process/shell_text.h"
#include "import/run_command.h"
#include "util/name_match.h"

namespace {

// Characters of a program name that the shell takes as they are.
bool PlainProgramName(const std::string& program) {
  for (char ch : program) {
    bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                 std::string_view("_-./+,:@%").find(ch) != std::string_view::npos;
    if (!plain) return false;
  }
  return true;
}

// Only blanks separate words here: "  PKUNZIP -e" gives "PKUNZIP", and a command of blanks alone
// gives an empty name.
std::string ProgramPart(const std::string& command) {
  size_t start = command.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  size_t end = command.find(' ', start);
  return command.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

bool CommandProgramHere(const std::string& program) {
  if (program.empty()) return false;
  // Such words never reach the search below, which could only report them missing although the
  // shell may well handle them.
  if (!PlainProgramName(program) || ShellOwnWord(program)) return true;
  std::string searched = SearchProgram(program);
  // The search found NAME.EXE, .COM or .BAT and gave it as a quoted path.
  if (searched != program) return true;
  return ProgramOnHost(program);
}

ArchiverChoice ChooseArchiver(const ArchiverTableRecord& table, int k, ArchiverMode mode) {
  ArchiverChoice choice;
  choice.Program = ProgramPart(table.ExtractCommand(k).Str());
  choice.ProgramHere = CommandProgramHere(choice.Program);
  choice.ReaderReads = BuiltInReaderReads(table.Extension(k).View());
  // ProgramHere sways the choice under Auto alone, but it is found in every mode because
  // ChoiceText reports it.
  bool builtIn =
      choice.ReaderReads && (mode == ArchiverMode::BuiltIn || (mode == ArchiverMode::Auto && !choice.ProgramHere));
  choice.Use = builtIn ? ArchiverUse::BuiltIn : ArchiverUse::Command;
  return choice;
}

bool ParseArchiverMode(std::string_view word, ArchiverMode& mode) {
  const std::pair<const char*, ArchiverMode> names[] = {
      {"auto", ArchiverMode::Auto}, {"builtin", ArchiverMode::BuiltIn}, {"commands", ArchiverMode::Commands}};
  for (const auto& [name, named] : names) {
    if (SameIgnoringCase(name, word)) {
      // Set only on a match, so an unknown word leaves the caller's mode as it was.
      mode = named;
      return true;
    }
  }
  return false;
}

std::string ChoiceText(const ArchiverChoice& choice, ArchiverMode mode) {
  std::string program = choice.Program.empty() ? std::string("the empty command") : choice.Program;
  if (choice.Use == ArchiverUse::BuiltIn) {
    if (mode == ArchiverMode::BuiltIn) return "built-in reader (--archivers=builtin)";
    return "built-in reader (" + program + " is not on this host)";
  }
  if (choice.ProgramHere) {
    if (mode == ArchiverMode::Commands) return "the command (--archivers=commands)";
    return "the command";
  }
  if (!choice.ReaderReads) {
    return "the command, which cannot run: " + program +
           " is not on this host and the built-in reader does not read the type";
  }
  // Only Commands gets here: with the program absent and the type readable, both Auto and BuiltIn
  // would have chosen the reader.
  return "the command, which cannot run: " + program + " is not on this host (--archivers=commands)";
}
