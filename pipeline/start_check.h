#pragma once

// The start-up check of the interactive mode.

#include <functional>

namespace platform {
struct Services;
}

namespace pipeline {

// Run by the window with its own message boxes and input box before the main window is built;
// false ends the program.
using StartCheck = std::function<bool(platform::Services&)>;

}  // namespace pipeline
