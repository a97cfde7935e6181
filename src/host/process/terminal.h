// The host's standard output and Ctrl-Break, for the console's view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

bool StdoutIsTerminal();
// True when standard output is the host file itself (the same file, not a
// copy), as after "convert LIST > LIST", which has emptied the file before
// the program starts.
bool StdoutIsFile(const std::string& hostPath);
bool StderrIsTerminal();
// The size of the terminal on standard output; false when it is unknown
// (no terminal, or one that reports 0 x 0).
bool TerminalSize(int& columns, int& rows);
// Writes all bytes to standard output; errors are ignored (a closed pipe
// must not end the run).
void WriteStdout(std::string_view bytes);
// The same for standard error, for the messages of the listing viewer.
void WriteStderr(std::string_view bytes);
// Writes a whole file, replacing it; false on failure.
bool WriteHostFile(const std::string& hostPath, const void* data, size_t size);
// The UTF-8 form of a code page 437 character, and of a whole text.
std::string_view Cp437ToUtf8(uint8_t ch);
std::string Cp437TextToUtf8(std::string_view text);
// Ctrl-Break is SIGINT: the handler only records it. SIGTERM and SIGHUP
// (unless the run was started to ignore them) are recorded the same way,
// so that they too end the run through its exit path, with its report.
void InstallBreakHandler();
bool BreakPending();
// Forgets a recorded Ctrl-Break once it has been acted on.
void ClearBreakPending();
// The exit code of a run ended by Ctrl-Break.
constexpr int CtrlBreakExitCode = 255;
// Takes the recorded request as acted on: forgets it and returns the exit
// code the run ends with (255 for Ctrl-Break; 128 + the signal's number for
// SIGTERM and SIGHUP, as a shell tells of a process a signal ended).
int TakeBreak();
// What the request acted on was: "Ctrl-C", "SIGTERM", "SIGHUP"; empty
// when none was.
std::string EndingBreak();
// The host file named by ZELK_SCREEN_DUMP, empty when it is unset.
std::string ScreenDumpPath();
