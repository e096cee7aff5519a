#pragma once

// Where the handheld platform's install command is on this system, and how it is started for one
// table: it copies the table to the handheld at the next AutoSync.

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/program_launcher.h"

namespace platform {

// The name that people know the install command by, and the file of the PC manager's own, a
// Windows program.
inline constexpr std::string_view kInstallCommand = "cvxinst";
inline constexpr std::string_view kWindowsInstallCommand = "cvxinst.exe";

// One start of the install command: what ProgramLauncher::Start() gets.
struct InstallCommand {
  std::string program;
  std::vector<std::string> arguments;
  EnvironmentVariables environment;

  bool operator==(const InstallCommand&) const = default;
};

// Finds the install command. The hand-off starts OnSearchPath()'s command first and asks for
// OfPcManager()'s only when the launcher finds no such program.
class InstallCommandLocator {
 public:
  virtual ~InstallCommandLocator() = default;
  // The install command by its name on the program search path, the table's path its one
  // argument.
  virtual InstallCommand OnSearchPath(const std::string& table) = 0;
  // The PC manager's own install command for `table`; `pc_manager_dir` is the PC manager's
  // directory that the start-up check found, "" when none. kNotFound when there is no such
  // program, or when the program cannot be given the table.
  virtual base::Result<InstallCommand> OfPcManager(const std::string& table,
                                                   const std::string& pc_manager_dir) = 0;
};

}  // namespace platform
