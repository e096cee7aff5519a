#pragma once

// The start-up check that the handheld's PC manager is installed: its install directory, named in
// the registry or asked for, must exist.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/services.h"

namespace app {

inline constexpr std::string_view kInstallKey = R"(Software\PELRIX\DadeVuz\Install)";
inline constexpr std::string_view kInstallDirValue = "InstallDir";
inline constexpr std::string_view kProposedInstallDir = R"(C:\Program Files\PELRIX\DadeVuz)";

// Maps a directory named in Windows form ("C:\Program Files\...") to a local path; nothing when
// it cannot be mapped.
using WindowsPathResolver = std::function<std::optional<std::string>(const std::string&)>;

// The PC manager's install directory as a local path, when it exists. The registry value names it;
// when it is missing the user is asked, and an empty answer counts as missing. Otherwise the
// message has been shown and the result is kFailed: the process ends.
base::Result<std::string> CheckPcManagerDirectory(platform::Services& services,
                                                  const WindowsPathResolver& resolve);

}  // namespace app
