// The exit codes every operator's tool gives, apart from the command
// line's library so that a tool's jobs can name them too.
#pragma once

constexpr int ToolExitOk = 0;
// The tool found something (zelk-show --check), passed something over or
// could not do its work.
constexpr int ToolExitFindings = 1;
// The command line is wrong.
constexpr int ToolExitUsage = 2;
// No BBS found: no CONFIG.KS where the BBS directory is looked for, or it
// or FAREAS.DAT does not read.
constexpr int ToolExitNoBbs = 3;
