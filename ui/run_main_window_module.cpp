// The window as a module of its own (marvok-window.so): the program loads it, and with it Qt
// Widgets and Qt Gui, only when it opens the window, so that the batch modes start without them.

#include "ui/run_main_window.h"

// The module's one entry: ui::RunMainWindow() behind a C name that dlsym() finds.
extern "C" __attribute__((visibility("default"))) int MarvokRunMainWindow(
    int argc, char** argv, pipeline::AppState* state, platform::Services* services,
    const pipeline::StartCheck* check) {
  return ui::RunMainWindow(argc, argv, *state, *services, *check);
}
