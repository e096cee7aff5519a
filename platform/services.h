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

// The services to put in place of some of a Services' own; null keeps that one.
struct ServiceReplacements {
  FileSystem* files = nullptr;
  CodePage* code_page = nullptr;
  Compressor* compressor = nullptr;
  Messages* messages = nullptr;
  StatusLine* status = nullptr;
  Clock* clock = nullptr;
  ProgramLauncher* launcher = nullptr;
};

// `base` with the services of `with` in place of its own: the build's silent status line, a
// window's own message boxes, a test's faulty file system.
inline Services ReplaceServices(const Services& base, const ServiceReplacements& with) {
  return Services{with.files != nullptr ? *with.files : base.files,
                  with.code_page != nullptr ? *with.code_page : base.code_page,
                  with.compressor != nullptr ? *with.compressor : base.compressor,
                  with.messages != nullptr ? *with.messages : base.messages,
                  with.status != nullptr ? *with.status : base.status,
                  with.clock != nullptr ? *with.clock : base.clock,
                  with.launcher != nullptr ? *with.launcher : base.launcher,
                  base.registry,
                  base.settings,
                  base.install_command};
}

}  // namespace platform
