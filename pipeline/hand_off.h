#pragma once

// The hand-off of a build's tables to the handheld platform's install command, which copies them
// to the handheld at the next AutoSync.

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/app_state.h"
#include "platform/services.h"

namespace pipeline {

// The pause between two starts of the install command.
inline constexpr std::int64_t kInstallPauseMs = 1'500;

// Starts the install command for each written table, in order, 1,500 ms apart, without waiting
// for it: the one on the program search path, and when there is none there, the PC manager's
// (looked for beside state.pc_manager_dir), as services.install_command gives them. False when a
// start failed (nothing found, no drive reaching the table, a program that would not start): each
// failure has been shown, and the later starts still follow.
bool HandOff(const std::vector<std::string>& paths, const AppState& state,
             platform::Services& services);

}  // namespace pipeline
