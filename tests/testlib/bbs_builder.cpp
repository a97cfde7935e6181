/*
 * Lays out a small BBS in a temporary directory that stands for drive C:, runs the program on it
 * as a child process and collects what it produced. The writing functions turn records made by
 * bbswriter into files under the BBS's root. The ways of starting a run all lead to
 * StartProgramAs, which sets up the environment, the pipe and the child; WaitForRun then drains
 * the pipe, collects the exit status and loads the screen dump. Whoever starts a run without
 * waiting must call WaitForRun later, or the process stays uncollected and the pipe open. The
 * functions at the end read cells from a dump and set file times back.
 */
#include "testlib/bbs_builder.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "bbsdata/archive_table.h"
#include "bbsdata/config.h"

namespace testlib {

namespace fs = std::filesystem;

// Root is copied from Dir, which works because Dir is declared before Root in the struct: members
// are initialised in the order of declaration.
TestBbs::TestBbs() : Dir("zelk-test"), Root(Dir.Root) { fs::create_directories(Host("BBS")); }

std::string TestBbs::Host(const std::string& relative) const { return Root + "/" + relative; }

void WriteConfig(const TestBbs& bbs, const std::string& dataPath, uint16_t kbPerPoint, uint8_t pointsMode,
                 const std::string& hostDirectory) {
  WriteRecords(bbs.Host(hostDirectory + "/CONFIG.KS"),
               std::vector<ConfigRecord>{bbswriter::MakeConfig(dataPath, pointsMode, kbPerPoint)});
}

void WriteAreas(const TestBbs& bbs, const std::vector<AreaRecord>& areas, const std::string& hostDirectory) {
  WriteRecords(bbs.Host(hostDirectory + "/FAREAS.DAT"), areas);
}

void WriteArchiveDat(const TestBbs& bbs, const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::string& hostDirectory) {
  WriteRecords(bbs.Host(hostDirectory + "/ARCHIVE.DAT"),
               std::vector<ArchiverTableRecord>{bbswriter::MakeArchiverTable(bbswriter::NumberedSlots(entries))});
}

std::string IndexBytes(int16_t sortedRecords, const std::vector<IndexName>& names) {
  return bbswriter::RecordBytes(bbswriter::MakeIndex(sortedRecords, names));
}

void WriteIndex(const TestBbs& bbs, int16_t sortedRecords, const std::vector<IndexName>& names,
                const std::string& hostDirectory) {
  WriteBytes(bbs.Host(hostDirectory + "/FILES.IDX"), IndexBytes(sortedRecords, names));
}

void WriteList(const TestBbs& bbs, const std::string& relative, const std::string& text) {
  WriteBytes(bbs.Host(relative), text);
}

void WriteStandardBbs(const TestBbs& bbs, const std::vector<AreaSpec>& areas) {
  WriteConfig(bbs);
  WriteIndex(bbs, 1, {});
  std::vector<AreaRecord> records;
  for (const AreaSpec& spec : areas) records.push_back(MakeArea(spec));
  WriteAreas(bbs, records);
  WriteArchiveDat(bbs);
  fs::create_directories(bbs.Host("FILES"));
}

void WriteBytes(const std::string& hostPath, const std::string& bytes) { bbswriter::WriteHostFile(hostPath, bytes); }

std::string ReadBytes(const std::string& hostPath) { return bbswriter::ReadHostFile(hostPath); }

bool HostFileExists(const std::string& hostPath) { return fs::exists(hostPath); }

RunResult RunZelk(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env,
                  const std::string& cwd) {
  return RunProgram(ZELK_BINARY, bbs, args, env, cwd);
}

RunResult RunProgram(const std::string& binary, const TestBbs& bbs, const std::vector<std::string>& args,
                     const EnvChanges& env, const std::string& cwd) {
  // The run needs a name of its own, since WaitForRun takes it by reference and changes it.
  StartedRun run = StartProgram(binary, bbs, args, env, cwd);
  return WaitForRun(run);
}

StartedRun StartZelk(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env,
                     const std::string& cwd) {
  return StartProgram(ZELK_BINARY, bbs, args, env, cwd);
}

namespace {

// The user the runs of RunZelkAsNobody become: nobody, nogroup.
constexpr uid_t NobodyId = 65534;

// Hands a tree to nobody without changing a mode, so that what the test
// made read-only stays so for the user as it was for root.
// A file nobody owns already is left alone: even a chown to the same owner
// would change its change time.
void GiveOneToNobody(const std::string& path) {
  struct stat st;
  // lstat and lchown act on a symbolic link itself, so a link that points out of the tree does not
  // hand its target over.
  if (::lstat(path.c_str(), &st) == 0 && st.st_uid == NobodyId && st.st_gid == NobodyId) return;
  if (::lchown(path.c_str(), NobodyId, NobodyId) != 0) throw std::runtime_error("chown failed: " + path);
}

void GiveToNobody(const std::string& root) {
  // The iterator yields what is below the root but not the root itself, which nobody must own too
  // in order to create files in it.
  GiveOneToNobody(root);
  for (const auto& entry : fs::recursive_directory_iterator(root)) GiveOneToNobody(entry.path().string());
}

// The user the child of StartProgramAs becomes before the exec; 0 keeps the test's.
StartedRun StartProgramAs(uid_t user, const std::string& binary, const TestBbs& bbs,
                          const std::vector<std::string>& args, const EnvChanges& env, const std::string& cwd);

}  // namespace

bool CanRunAsNobody() { return ::geteuid() == 0; }

void HandToNobody(const TestBbs& bbs) {
  // Both trees are needed, as the run writes to its TMPDIR as well as to the BBS.
  GiveToNobody(bbs.Root);
  GiveToNobody(bbs.Temporary.Root);
}

RunResult RunZelkAsNobody(const TestBbs& bbs, const std::vector<std::string>& args, const EnvChanges& env) {
  // This has to come before the start: the child gives up root before it enters its directory and
  // opens files.
  HandToNobody(bbs);
  StartedRun run = StartProgramAs(NobodyId, ZELK_BINARY, bbs, args, env, "");
  return WaitForRun(run);
}

StartedRun StartProgram(const std::string& binary, const TestBbs& bbs, const std::vector<std::string>& args,
                        const EnvChanges& env, const std::string& cwd) {
  // User 0 means no change of user, not a switch to root.
  return StartProgramAs(0, binary, bbs, args, env, cwd);
}

namespace {

StartedRun StartProgramAs(uid_t user, const std::string& binary, const TestBbs& bbs,
                          const std::vector<std::string>& args, const EnvChanges& env, const std::string& cwd) {
  StartedRun run;
  std::map<std::string, std::string> vars;
  // The environment is built from nothing, and PATH is the one variable taken from the test's own,
  // so settings of the machine do not alter a run.
  if (const char* path = std::getenv("PATH")) vars["PATH"] = path;
  vars["TZ"] = "UTC";
  vars["ZELK_DRIVE_C"] = bbs.Root;
  vars["KESTRAND"] = "C:\\BBS";
  vars["TMPDIR"] = bbs.Temporary.Root;
  // The default dump is removed first, so that only what this run writes counts.
  std::string defaultDump = bbs.Root + "/.screen.dump";
  ::unlink(defaultDump.c_str());
  vars["ZELK_SCREEN_DUMP"] = defaultDump;
  // Applied after the defaults, so that a test's value wins and nullopt removes a default.
  for (const auto& [name, value] : env) {
    if (value) vars[name] = *value;
    else vars.erase(name);
  }
  // Read after the changes: a test that names another dump file gets that one, and a test that
  // removes the variable gets an empty DumpPath, so no dump is looked for.
  if (vars.count("ZELK_SCREEN_DUMP")) run.DumpPath = vars["ZELK_SCREEN_DUMP"];
  // These strings own the text that envp points into, so they must stay unchanged until the exec.
  std::vector<std::string> envText;
  for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);

  // Not inherited by a second run started beside this one.
  int pipeFds[2];
  // A write end held open by another run would keep this run's reader from seeing the end of the
  // output.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    // The copies made by dup2 do not carry the close-on-exec flag, so descriptors 1 and 2 survive
    // the exec while both original ends close.
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    // The order matters: after setuid the process no longer has the right to change its groups.
    // The exit codes 125, 126 and 127 tell a failed change of user, directory or exec apart.
    if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) _exit(125);
    if (chdir((cwd.empty() ? bbs.Root : cwd).c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    // execve does not search PATH, and a relative binary would be looked up from the directory
    // just entered.
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent's own write end must go, or read would never report the end of the output.
  close(pipeFds[1]);
  run.Pid = pid;
  run.OutputFd = pipeFds[0];
  return run;
}

}  // namespace

bool ReadSomeOutput(StartedRun& run) {
  char buffer[4096];
  ssize_t n;
  // A read interrupted by a signal is repeated; the end of the output and any other error both
  // make the function return false.
  while ((n = read(run.OutputFd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
  }
  if (n <= 0) return false;
  run.Output.append(buffer, static_cast<size_t>(n));
  return true;
}

RunResult WaitForRun(StartedRun& run) {
  RunResult result;
  // The output is drained before the wait: a child that fills the pipe blocks until somebody
  // reads, and would never exit.
  while (ReadSomeOutput(run)) {
  }
  close(run.OutputFd);
  run.OutputFd = -1;
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, where getrusage would mix in the children collected
  // earlier.
  wait4(run.Pid, &status, 0, &usage);
  result.PeakKb = usage.ru_maxrss;
  // A run killed by a signal gives 128 plus its number, as in a shell: signal 9 becomes 137.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // This includes what earlier calls of ReadSomeOutput had already gathered.
  result.Output = run.Output;
  if (!run.DumpPath.empty()) {
    std::string dump = ReadBytes(run.DumpPath);
    result.Dump.assign(dump.begin(), dump.end());
  }
  return result;
}

std::string ScreenRow(const std::vector<uint8_t>& dump, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text.push_back(static_cast<char>(CellChar(dump, column, row)));
  return text;
}

uint8_t CellChar(const std::vector<uint8_t>& dump, int column, int row) {
  // Two bytes for each cell, row after row: column 1 of row 2 is at 160. A position past the end
  // of a short or empty dump gives 0.
  size_t at = static_cast<size_t>(((row - 1) * 80 + (column - 1)) * 2);
  return at < dump.size() ? dump[at] : 0;
}

uint8_t CellAttr(const std::vector<uint8_t>& dump, int column, int row) {
  size_t at = static_cast<size_t>(((row - 1) * 80 + (column - 1)) * 2 + 1);
  return at < dump.size() ? dump[at] : 0;
}

// The cells take 80 * 25 * 2 = 4000 bytes; the cursor's column and row follow at 4000 and 4001. A
// shorter dump gives 0, which is no valid position.
int CursorColumn(const std::vector<uint8_t>& dump) { return dump.size() >= 4002 ? dump[4000] : 0; }
int CursorRow(const std::vector<uint8_t>& dump) { return dump.size() >= 4002 ? dump[4001] : 0; }

std::string ScreenText(const std::vector<uint8_t>& dump, int row, int column, int width) {
  // ScreenRow returns 80 characters even for an empty dump, whose cells read as zero bytes; the
  // trimming below removes those along with blanks.
  std::string text = ScreenRow(dump, row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(width));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

void SetBackModified(const std::string& hostPath, int seconds) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  // The first entry is the access time and the second the modification time; both are set back
  // alike.
  times[1] = times[0];
  utimensat(AT_FDCWD, hostPath.c_str(), times, 0);
}

void SetBackExtDescFiles(const std::string& hostDirectory, int seconds) {
  std::error_code error;
  // With the error code a missing or unreadable directory ends the loop quietly instead of
  // throwing; increment(error) does the same for each step, which ++ would not.
  for (auto it = std::filesystem::recursive_directory_iterator(hostDirectory, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    // Upper-casing lets .fbe match as well. The cast is needed because toupper is undefined for
    // negative values, which a plain char above 7Fh may have.
    for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    if (it->is_regular_file(error) && name.ends_with(".FBE")) SetBackModified(it->path().string(), seconds);
  }
}

}  // namespace testlib
