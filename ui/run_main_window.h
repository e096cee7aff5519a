#pragma once

// The one entry from app/ into the window: no Qt type crosses it.

#include <functional>

#include "pipeline/app_state.h"
#include "pipeline/start_check.h"
#include "platform/services.h"

namespace ui {

// Creates the application object, runs `check`, then shows MainWindow and runs its event loop until
// the window closes. Message boxes, the input box and the status line are the window's own from
// here on. Returns the process exit status: 0 when the window closed, 1 when the check failed.
int RunMainWindow(int argc, char** argv, pipeline::AppState& state, platform::Services& services,
                  const pipeline::StartCheck& check);

}  // namespace ui
