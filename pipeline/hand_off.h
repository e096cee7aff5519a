#pragma once

// The hand-off of a build's tables to the handheld platform's install command, which copies them
// to the handheld at the next AutoSync.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/app_state.h"
#include "platform/services.h"

namespace pipeline {

inline constexpr std::string_view kInstallCommand = "cvxinst";
// The PC manager's own install command, a Windows program run through Wine.
inline constexpr std::string_view kWindowsInstallCommand = "cvxinst.exe";
// The pause between two starts of the install command.
inline constexpr std::int64_t kInstallPauseMs = 1'500;

// Starts the install command for each written table, in order, 1,500 ms apart, without waiting
// for it. A native cvxinst on the program search path gets the table's path as its one argument;
// without one, the PC manager's cvxinst.exe is started through state.wine_loader with WINEPREFIX
// set and the table's path in Windows form. False when a start failed (nothing found, no drive
// reaching the table, a program that would not start): each failure has been shown, and the
// later starts still follow.
bool HandOff(const std::vector<std::string>& paths, const AppState& state,
             platform::Services& services);

}  // namespace pipeline
