#include "pipeline/hand_off.h"

#include <algorithm>
#include <chrono>

#include "platform/windows_path.h"
#include "platform/wine_prefix.h"

namespace pipeline {

namespace {

constexpr std::string_view kStartFailedSuffix = "을(를) 실행하지 못했습니다.";

// Where the Windows install command is: the first file named cvxinst.exe (in any letter case) in
// the PC manager's directory, then in the prefix's drive_c/windows/system32 and drive_c/windows.
// Empty when there is none.
std::string FindWindowsInstallCommand(const AppState& state, platform::FileSystem& files) {
  const std::string prefix = platform::WithoutTrailingSlash(state.wine_prefix);
  std::vector<std::string> dirs;
  if (!state.pc_manager_dir.empty()) dirs.push_back(state.pc_manager_dir);
  if (!prefix.empty()) {
    dirs.push_back(prefix + "/drive_c/windows/system32");
    dirs.push_back(prefix + "/drive_c/windows");
  }
  const std::string wanted = platform::FoldCase(kWindowsInstallCommand);
  for (const std::string& dir : dirs) {
    const base::Result<std::vector<std::string>> entries = files.ListDirectory(dir);
    if (!entries.ok()) continue;
    const std::string base = platform::WithoutTrailingSlash(dir) + "/";
    const auto found = std::find_if(entries->begin(), entries->end(), [&](const std::string& name) {
      return platform::FoldCase(name) == wanted && files.IsFile(base + name);
    });
    if (found != entries->end()) return base + *found;
  }
  return "";
}

// The native command first; when it is nowhere on the search path, the Windows one under Wine.
base::Status StartInstallCommand(const std::string& table, const AppState& state,
                                 platform::Services& services) {
  base::Status started = services.launcher.Start(std::string(kInstallCommand), {table}, {});
  if (started.code() != base::StatusCode::kNotFound) return started;

  const std::string program = FindWindowsInstallCommand(state, services.files);
  if (program.empty()) {
    return base::Status::NotFound("neither " + std::string(kInstallCommand) +
                                  " on the search path nor " + std::string(kWindowsInstallCommand) +
                                  " in the Wine prefix");
  }
  const base::Result<std::string> windows_path =
      platform::ToWindowsPath(services.files, state.wine_prefix, table);
  if (!windows_path.ok()) return windows_path.status();
  return services.launcher.Start(state.wine_loader, {program, *windows_path},
                                 {{"WINEPREFIX", state.wine_prefix}});
}

}  // namespace

bool HandOff(const std::vector<std::string>& paths, const AppState& state,
             platform::Services& services) {
  bool all_started = true;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) services.clock.Sleep(std::chrono::milliseconds(kInstallPauseMs));
    if (!StartInstallCommand(paths[i], state, services).ok()) {
      all_started = false;
      services.messages.Show(
          std::string(kInstallCommand) + " " + paths[i] + std::string(kStartFailedSuffix),
          platform::kErrorTitle, platform::MessageIcon::kStop);
    }
  }
  return all_started;
}

}  // namespace pipeline
