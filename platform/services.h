#pragma once

// The platform services of one process, handed to the build and the program units as one struct of
// references. app/ picks the real implementations once; tests pass fakes.

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/compressor.h"
#include "platform/file_system.h"
#include "platform/install_command.h"
#include "platform/messages.h"
#include "platform/program_launcher.h"
#include "platform/registry.h"
#include "platform/settings_store.h"

namespace platform {

struct Services {
  FileSystem& files;
  CodePage& code_page;
  Compressor& compressor;
  Messages& messages;
  StatusLine& status;
  Clock& clock;
  ProgramLauncher& launcher;
  Registry& registry;
  SettingsStore& settings;
  InstallCommandLocator& install_command;
};

}  // namespace platform
