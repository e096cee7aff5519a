#pragma once

// The interactive mode's window, loaded from its module (marvok-window.so, on Windows
// marvok-window.dll) only when it opens: the batch modes never load a window-system library.

#include <ostream>

#include "pipeline/app_state.h"
#include "pipeline/start_check.h"
#include "platform/messages.h"
#include "platform/services.h"

namespace app {

#if defined(_WIN32)
// The module's file name; loaded from the program's own folder, where the installed tree and the
// build tree both have it.
inline constexpr char kWindowModuleName[] = "marvok-window.dll";

// Loads the module and runs its window as ui::RunMainWindow() does. A module that cannot be
// loaded is reported through `messages` (a message box in marvokw.exe) and gives exit status 1.
int RunWindowModule(int argc, char** argv, pipeline::AppState& state, platform::Services& services,
                    const pipeline::StartCheck& check, platform::Messages& messages);
#else
// The module's file name; found through the program's run path (beside the program's private
// libraries when installed, in the build tree's ui/ folder when built).
inline constexpr char kWindowModuleName[] = "marvok-window.so";

// Loads the module and runs its window as ui::RunMainWindow() does. A module that cannot be
// loaded is reported on `err` and gives exit status 1.
int RunWindowModule(int argc, char** argv, pipeline::AppState& state, platform::Services& services,
                    const pipeline::StartCheck& check, std::ostream& err);
#endif

}  // namespace app
