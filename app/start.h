#pragma once

// The start routine: options, the PC manager directory check, the run mode and its work, and
// the one mapping from a run's Status to the process exit status.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/pc_manager_check.h"
#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/start_check.h"
#include "platform/services.h"

namespace app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a message stopped the run, or a document failed
inline constexpr int kExitUsage = 2;   // a usage error, or no complete document named

// Ok: 0; kInvalidInput (no complete document named): 2; any other failure: 1.
int ExitStatus(const base::Status& status);

// How to give documents on the command line, for --help.
std::string_view UsageText();

// A usage error as one line: what is wrong, and where to read more.
void ShowUsageError(const base::Status& status, std::ostream& err);

// Runs the start-up check with the window system's dialogs (false ends the program), then shows the
// main window and runs it until it closes; returns the exit status.
using WindowRunner =
    std::function<int(pipeline::AppState&, platform::Services&, const pipeline::StartCheck& check)>;

// Runs the program for the words after the program's name (see ParseWords) and returns the exit
// status. A usage error goes to `err` as one line, before anything else is read.
int StartProgram(const std::vector<std::string>& words, pipeline::AppState& state,
                 platform::Services& services, const WindowsPathResolver& resolve,
                 const WindowRunner& run_window, std::ostream& err);

}  // namespace app
