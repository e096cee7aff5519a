#pragma once

// The hand-off of a build's tables to the handheld platform's install command, which copies them
// to the handheld at the next AutoSync.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace pipeline {

inline constexpr std::string_view kInstallCommand = "cvxinst";
// The pause between two starts of the install command.
inline constexpr std::int64_t kInstallPauseMs = 1'500;

// Starts the install command for each written table, in order, 1,500 ms apart, each with the
// table's path as its one argument. False when a start failed: each failure has been shown, and
// the later starts still follow.
bool HandOff(const std::vector<std::string>& paths, platform::Services& services);

}  // namespace pipeline
