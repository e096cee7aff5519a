#pragma once

// Start-up work before and around the run mode: the options, the device manager directory check
// and the CommandLine batch.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "build/app_state.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "platform/status.h"

namespace app::modModelMain {

inline constexpr std::string_view kOptionSection = "Option";
inline constexpr std::string_view kInstallKey = "Software\\PELRIX\\DadeVuz\\Install";
inline constexpr std::string_view kInstallDirValue = "InstallDir";
inline constexpr std::string_view kProposedInstallDir = "C:\\Program Files\\PELRIX\\DadeVuz";

// A stored option is false exactly when its upper-case form is "FALSE".
bool OptionIsTrue(std::string_view stored);

// DocSetActive = false, then Compress, ShowSplash and OmitExtension from the store (default
// "True"). Reads only.
void LoadOptions(build::AppState& state, platform::SettingsStore& settings);

// Maps a directory named in Windows form ("C:\Program Files\...") to a local path; nothing when
// it cannot be mapped.
using WindowsPathResolver = std::function<std::optional<std::string>(const std::string&)>;

// A drive letter, a colon, then the end or a "\" or "/".
bool IsWindowsPath(std::string_view text);

// Ok when the PC manager's install directory exists. The registry value names it; when it is
// missing the user is asked, and an empty answer counts as missing. Otherwise the message has been
// shown and the result is kFailed: the process ends.
platform::Status CheckDeviceManagerDirectory(platform::Services& services,
                                             const WindowsPathResolver& resolve);

// Reads the triples of the argument text, tests that every document exists and builds once.
// kInvalidInput (nothing shown, nothing touched) when there is no complete triple; kFailed when a
// document is missing (shown) or the build failed.
platform::Status RunCommandLineBatch(const std::string& argument_text, build::AppState& state,
                                     platform::Services& services);

}  // namespace app::modModelMain
