#pragma once

// The install command on Linux and its kin: a native cvxinst on the program search path, else the
// PC manager's cvxinst.exe run through Wine in the prefix whose registry was read.

#include <string>

#include "platform/file_system.h"
#include "platform/install_command.h"

namespace platform::posix {

// Looks for the PC manager's program through `files`, which the caller keeps alive.
class WineInstallCommand final : public InstallCommandLocator {
 public:
  // `prefix` is the Wine prefix, `loader` the Wine loader that starts a Windows program there.
  WineInstallCommand(FileSystem& files, std::string prefix, std::string loader);

  InstallCommand OnSearchPath(const std::string& table) override;
  // The first file named cvxinst.exe (in any letter case) in the PC manager's directory, then in
  // the prefix's drive_c/windows/system32 and drive_c/windows, started through the loader with
  // WINEPREFIX set and the table's path in Windows form. kNotFound also when no drive of the
  // prefix reaches the table.
  base::Result<InstallCommand> OfPcManager(const std::string& table,
                                           const std::string& pc_manager_dir) override;

 private:
  std::string FindWindowsProgram(const std::string& pc_manager_dir);

  FileSystem& files_;
  std::string prefix_;
  std::string loader_;
};

}  // namespace platform::posix
