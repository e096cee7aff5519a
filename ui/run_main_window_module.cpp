// The window as a module of its own (marvok-window.so, marvok-window.dll): the program loads it,
// and with it Qt Widgets and Qt Gui, only when it opens the window, so that the batch modes start
// without them.

#include "ui/run_main_window.h"

#if defined(_WIN32)
#define MARVOK_MODULE_ENTRY __declspec(dllexport)
#else
#define MARVOK_MODULE_ENTRY __attribute__((visibility("default")))
#endif

// The module's one entry: ui::RunMainWindow() behind a C name that dlsym() (on Windows
// GetProcAddress()) finds.
extern "C" MARVOK_MODULE_ENTRY int MarvokRunMainWindow(int argc, char** argv,
                                                       pipeline::AppState* state,
                                                       platform::Services* services,
                                                       const pipeline::StartCheck* check) {
  return ui::RunMainWindow(argc, argv, *state, *services, *check);
}
