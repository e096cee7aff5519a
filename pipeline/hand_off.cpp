#include "pipeline/hand_off.h"

#include <chrono>

#include "base/status_text.h"
#include "pipeline/build_messages.h"
#include "platform/install_command.h"

namespace pipeline {

namespace {

base::Status Start(platform::ProgramLauncher& launcher, const platform::InstallCommand& command) {
  return launcher.Start(command.program, command.arguments, command.environment);
}

// The command on the search path first; when the launcher finds none there, the PC manager's.
base::Status StartInstallCommand(const std::string& table, const AppState& state,
                                 platform::Services& services) {
  platform::InstallCommandLocator& commands = services.install_command;
  base::Status started = Start(services.launcher, commands.OnSearchPath(table));
  if (started.code() != base::StatusCode::kNotFound) return started;
  const base::Result<platform::InstallCommand> pc_manager =
      commands.OfPcManager(table, state.pc_manager_dir);
  if (!pc_manager.ok()) return pc_manager.status();
  return Start(services.launcher, *pc_manager);
}

}  // namespace

bool HandOff(const std::vector<std::string>& paths, const AppState& state,
             platform::Services& services) {
  bool all_started = true;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) services.clock.Sleep(std::chrono::milliseconds(kInstallPauseMs));
    const base::Status started = StartInstallCommand(paths[i], state, services);
    if (!started.ok()) {
      all_started = false;
      // The sentence already names the program: the status adds only why it did not start.
      services.messages.Show(
          build_messages::InstallCommandNotStarted(paths[i], base::StatusReason(started)),
          platform::kErrorTitle, platform::MessageIcon::kStop);
    }
  }
  return all_started;
}

}  // namespace pipeline
