// The POSIX services: Linux and its kin, with the PC manager's registry in the Wine prefix.

#include "platform/system_services.h"

#include <libintl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <iostream>
#include <thread>

#include "platform/batch_messages.h"
#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/spawn_launcher.h"
#include "platform/posix/system_clock.h"
#include "platform/posix/wine_install_command.h"
#include "platform/posix/wine_registry.h"
#include "platform/wine_prefix.h"
#include "platform/zeruz/zeruz_compressor.h"

namespace platform {

SystemServices MakeSystemServices() {
  auto registry = std::make_unique<posix::WineRegistry>();
  std::string prefix = registry->prefix();
  auto files = std::make_unique<posix::PosixFileSystem>();
  auto install_command = std::make_unique<posix::WineInstallCommand>(*files, prefix, WineLoader());
  return SystemServices{
      .files = std::move(files),
      .code_page = std::make_unique<posix::IconvCodePage>(),
      .compressor = std::make_unique<zeruz::ZeruzCompressor>(),
      .messages = std::make_unique<BatchMessages>(std::cerr, std::cin, ::isatty(0) == 1),
      .clock = std::make_unique<posix::SystemClock>(),
      .launcher = std::make_unique<posix::SpawnLauncher>(),
      .registry = std::move(registry),
      .install_command = std::move(install_command),
      .wine_prefix = std::move(prefix),
  };
}

std::string ResolveDirectory(FileSystem& files, const std::string& wine_prefix,
                             const std::string& text) {
  return ResolveWindowsPath(files, wine_prefix, text);
}

// A terminal takes UTF-8 as it comes.
void UseUtf8StandardStreams() {}

void UseUsersLanguage() {
  // strerror() translates through the C library's message catalogue, in the character set of
  // LC_CTYPE unless the catalogue is bound to one: always UTF-8 here, as the messages are.
  std::setlocale(LC_MESSAGES, "");
  std::setlocale(LC_CTYPE, "");
  ::bind_textdomain_codeset("libc", "UTF-8");
}

unsigned CoresOfThisProcess() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return std::max(1u, static_cast<unsigned>(CPU_COUNT(&allowed)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<std::string> ArgumentWords(int argc, NativeArgument* argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

}  // namespace platform
