#pragma once

// The one entry from app/ into the window: no Qt type crosses it.

#include "build/app_state.h"
#include "platform/services.h"

namespace ui {

// Creates the application object, shows frmMain and runs its event loop until the window closes.
// Message boxes, the input box and the status line are the window's own from here on. Returns the
// process exit status.
int RunMainWindow(int argc, char** argv, build::AppState& state, platform::Services& services);

}  // namespace ui
