// Child programs: started with standard input from /dev/null, in a process
// group of their own, and waited for within a time limit, so that an
// unattended run can never hang on an archiver that asks a question or
// never ends. The only place that starts processes.
#pragma once

#include <string>
#include <vector>

struct ChildOutcome {
  int StartError = 0;    // 0, or the DOS error number of a start that failed
  bool Stopped = false;  // ended by this program at the time limit or a Ctrl-Break
  int ExitStatus = -1;   // the exit code of a child that ended by itself, else -1
};

// Runs argv[0] (looked for on the PATH when it holds no '/') with the
// other words as its arguments and waits for it. When it has ended, what
// is left of its group (a program it started in the background) is
// killed. A child that has not ended after the time limit, or when
// Ctrl-Break is pressed meanwhile, is sent SIGTERM and, 5 seconds later,
// SIGKILL, together with every process of its group. A SIGTERM or SIGHUP
// that ends the run meanwhile sends the group SIGTERM first, so that no
// archiver outlives the run (host/run_cleanup.h).
// With outputToNull its standard output goes to /dev/null.
ChildOutcome RunChildProgram(const std::vector<std::string>& argv, bool outputToNull = false);

// True when a program of that name can be started: a name with a '/' as
// that path, else found on the PATH ("/usr/bin:/bin" when it is unset), as
// an executable regular file.
bool ProgramOnHost(const std::string& name);

// ZELK_CHILD_TIMEOUT in seconds: 120 when unset or not a number, 0 for no limit.
int ChildTimeLimitSeconds();
