/*
 * Builds the command that hands a table to the install program, but starts nothing itself.
 * OfPcManager() searches for the Windows program, then translates the table's path, and passes
 * both to the loader as arguments. The search, the translation and WINEPREFIX share prefix_, so
 * they refer to one Wine installation.
 */
#include "platform/posix/wine_install_command.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/windows_path.h"
#include "platform/wine_prefix.h"

namespace platform::posix {

WineInstallCommand::WineInstallCommand(FileSystem& files, std::string prefix, std::string loader)
    : files_(files), prefix_(std::move(prefix)), loader_(std::move(loader)) {}

InstallCommand WineInstallCommand::OnSearchPath(const std::string& table) {
  return {std::string(kInstallCommand), {table}, {}};
}

base::Result<InstallCommand> WineInstallCommand::OfPcManager(const std::string& table,
                                                             const std::string& pc_manager_dir) {
  const std::string program = FindWindowsProgram(pc_manager_dir);
  if (program.empty()) {
    return base::Status::Io(base::StatusCode::kNotFound, base::IoStep::kStart,
                            std::string(kInstallCommand), base::IoProblem::kProgramNotFound, {});
  }
  const base::Result<std::string> windows_path = ToWindowsPath(files_, prefix_, table);
  if (!windows_path.ok()) return windows_path.status();
  return InstallCommand{loader_, {program, *windows_path}, {{"WINEPREFIX", prefix_}}};
}

// Empty when there is none.
std::string WineInstallCommand::FindWindowsProgram(const std::string& pc_manager_dir) {
  const std::string prefix = WithoutTrailingSlash(prefix_);
  std::vector<std::string> dirs;
  if (!pc_manager_dir.empty()) dirs.push_back(pc_manager_dir);
  // With an empty prefix these paths would start at the root of the real file system.
  if (!prefix.empty()) {
    dirs.push_back(prefix + "/drive_c/windows/system32");
    dirs.push_back(prefix + "/drive_c/windows");
  }
  const std::string wanted = FoldCase(kWindowsInstallCommand);
  for (const std::string& dir : dirs) {
    const base::Result<std::vector<std::string>> entries = files_.ListDirectory(dir);
    // An unreadable or missing directory is skipped, so a stale pc_manager_dir still leaves the
    // prefix's directories to try.
    if (!entries.ok()) continue;
    const std::string base = WithoutTrailingSlash(dir) + "/";
    // IsFile() runs only on a name that matches, and a directory so named is passed over. The path
    // returned keeps the entry's own letter case, which a case-sensitive file system needs.
    const auto found = std::find_if(entries->begin(), entries->end(), [&](const std::string& name) {
      return FoldCase(name) == wanted && files_.IsFile(base + name);
    });
    if (found != entries->end()) return base + *found;
  }
  return "";
}

}  // namespace platform::posix
