/*
 * Builds the command that installs a table, with the table's path as its one argument. The
 * search-path variant checks nothing, so a missing program shows up when it is started; the PC
 * manager variant first confirms that the file exists.
 */
#include "platform/win32/windows_install_command.h"

namespace platform::win32 {

InstallCommand WindowsInstallCommand::OnSearchPath(const std::string& table) {
  return {std::string(kWindowsInstallCommand), {table}, {}};
}

base::Result<InstallCommand> WindowsInstallCommand::OfPcManager(const std::string& table,
                                                                const std::string& pc_manager_dir) {
  // An empty directory leaves the program empty, which the next check reports as not found rather
  // than looking for a bare name.
  const std::string program =
      pc_manager_dir.empty() ? ""
                             : files_.JoinPath(pc_manager_dir, std::string(kWindowsInstallCommand));
  if (program.empty() || !files_.IsFile(program)) {
    return base::Status::Io(base::StatusCode::kNotFound, base::IoStep::kStart,
                            std::string(kWindowsInstallCommand), base::IoProblem::kProgramNotFound,
                            {});
  }
  return InstallCommand{program, {table}, {}};
}

}  // namespace platform::win32
