#pragma once

// The checks that run at start, before anything is read or written: a code page that the tables
// can be written in, a SOURCE_DATE_EPOCH that names a moment, a settings file that can be read
// safely, and a display for the window.

#include <cstdint>
#include <functional>
#include <string>

#include "base/status.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/messages.h"

namespace app {

// Ok when the code page can write the tables. Otherwise the message, naming MARVOK_CODEPAGE and
// its value, has been shown and the result is kFailed.
base::Status CheckCodePage(const platform::CodePage& code_page, platform::Messages& messages);

// Ok when SOURCE_DATE_EPOCH (`value`, null when not set) is not set, or names a moment whose local
// date on `clock` has a four-digit year. Otherwise the message, naming the variable and its value,
// has been shown and the result is kFailed: a stamp of another moment than the one asked for, or
// of more than 14 digits, would make tables that are not the ones wanted.
base::Status CheckSourceDateEpoch(const char* value, platform::Clock& clock,
                                  platform::Messages& messages);

// A settings file larger than this is not read.
inline constexpr std::uint64_t kMaxSettingsFileBytes = std::uint64_t{1} << 20;

// Ok when the settings file at `path` is missing or a regular file of at most
// kMaxSettingsFileBytes. Otherwise (a FIFO, a device, a directory, a file too large) the message
// has been shown and the result is kFailed: the caller then uses the defaults and never writes the
// file in this run. Looked up with stat, so nothing is opened.
base::Status CheckSettingsFile(const std::string& path, platform::Messages& messages);

// The value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// True when the window system can open a window: QT_QPA_PLATFORM names a platform that needs no
// display (offscreen, minimal, ...) or one whose display is there, or, without QT_QPA_PLATFORM,
// DISPLAY or WAYLAND_DISPLAY is set.
bool WindowCanOpen(const EnvironmentLookup& environment);

// Shows that no window can be opened and how to build without one; kFailed.
base::Status RefuseWindow(platform::Messages& messages);

// Shows that this build (one without MARVOK_WINDOW, as the Windows build is until the window's
// toolkit is at hand there) has no window and names the batch forms; kFailed. Printed on standard
// error like every batch message: a message box could wait for a click on a machine with no
// desktop.
base::Status RefuseWindowInThisBuild(platform::Messages& messages);

}  // namespace app
