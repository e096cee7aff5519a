#pragma once

// Starts outside programs with CreateProcessW: no shell, no waiting.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/program_launcher.h"

namespace platform::win32 {

// The command line that hands `arguments` to a program whose C runtime splits it into words (the
// Microsoft rules): each argument that is empty or holds a blank, a tab, a line end or a quote is
// quoted, a quote inside it is \", and backslashes are doubled only where a quote follows them.
// The program comes first, always quoted (a Windows path cannot hold a quote).
std::wstring CommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments);

// Keeps a handle of each program it started until the program has ended; programs still running
// when the launcher goes run on. Start, RunningPrograms and WaitForPrograms take turns: one waits
// while another runs.
class WindowsLauncher final : public ProgramLauncher {
 public:
  WindowsLauncher() = default;
  ~WindowsLauncher() override;
  WindowsLauncher(const WindowsLauncher&) = delete;
  WindowsLauncher& operator=(const WindowsLauncher&) = delete;

  // A program named without a folder is looked for on PATH (".exe" added when it has no
  // extension); one with a folder is taken as it is, ".exe" added in the same way.
  base::Status Start(const std::string& program, const std::vector<std::string>& arguments,
                     const EnvironmentVariables& environment) override;
  // `ended` is told on a thread that waits for the program.
  base::Status StartWatched(const std::string& program, const std::vector<std::string>& arguments,
                            const EnvironmentVariables& environment,
                            const ProgramEnded& ended) override;
  bool WaitForPrograms(std::chrono::milliseconds limit) override;

  // How many of the started programs are still running; the handles of those that have ended are
  // closed.
  std::size_t RunningPrograms();

 private:
  std::size_t RunningProgramsLocked();

  std::mutex mutex_;
  std::vector<void*> processes_;  // HANDLEs
};

}  // namespace platform::win32
