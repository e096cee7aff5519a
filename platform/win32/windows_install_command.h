#pragma once

// The install command on Windows: cvxinst.exe on the program search path, else the PC manager's
// own cvxinst.exe in its directory, both started as they are.

#include <string>

#include "platform/file_system.h"
#include "platform/install_command.h"

namespace platform::win32 {

// Looks for the PC manager's program through `files`, which the caller keeps alive.
class WindowsInstallCommand final : public InstallCommandLocator {
 public:
  explicit WindowsInstallCommand(FileSystem& files) : files_(files) {}

  InstallCommand OnSearchPath(const std::string& table) override;
  // cvxinst.exe in the PC manager's directory (names on Windows match in any letter case), the
  // table's path its one argument.
  base::Result<InstallCommand> OfPcManager(const std::string& table,
                                           const std::string& pc_manager_dir) override;

 private:
  FileSystem& files_;
};

}  // namespace platform::win32
