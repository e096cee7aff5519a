// The process entry: picks the real platform services once and hands over to the start routine.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "app/compression_threads.h"
#include "app/information_options.h"
#include "app/signals.h"
#include "app/start.h"
#include "app/start_checks.h"
#include "app/window_module.h"
#include "pipeline/app_state.h"
#include "platform/posix/argument_text.h"
#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/spawn_launcher.h"
#include "platform/posix/stderr_messages.h"
#include "platform/posix/system_clock.h"
#include "platform/posix/wine_registry.h"
#include "platform/posix/zeruz_compressor.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/services.h"
#include "platform/wine_prefix.h"

namespace {

int Run(int argc, char** argv) {
  const std::optional<int> answered =
      app::AnswerInformationOption(platform::posix::ArgumentText(argc, argv), std::cout);
  if (answered) return *answered;
  app::InstallSignalHandlers();
  const platform::Result<std::size_t> threads = app::CompressionThreadsOfThisProcess();
  if (!threads.ok()) {
    std::cerr << "Marvok: " << threads.status().message() << "\n";
    return app::kExitFailed;
  }
  platform::posix::PosixFileSystem files;
  platform::posix::IconvCodePage code_page;
  platform::posix::ZeruzCompressor compressor;
  platform::posix::StderrMessages messages;
  if (!app::CheckCodePage(code_page, messages).ok()) return app::kExitFailed;
  platform::SilentStatusLine status;
  platform::posix::SystemClock clock;
  platform::posix::SpawnLauncher launcher;
  platform::posix::WineRegistry registry;
  platform::qt::QtSettingsStore settings =
      app::CheckSettingsFile(platform::qt::UserSettingsPath(), messages).ok()
          ? platform::qt::QtSettingsStore()
          : platform::qt::QtSettingsStore(platform::qt::QtSettingsStore::DefaultsOnly{});
  platform::Services services{files, code_page, compressor, messages, status,
                              clock, launcher,  registry,   settings};

  const std::string prefix = registry.prefix();
  auto resolve = [&files, &prefix](const std::string& windows_path) -> std::optional<std::string> {
    return platform::ResolveWindowsPath(files, prefix, windows_path);
  };
  auto run_window = [argc, argv, &messages](pipeline::AppState& state,
                                            platform::Services& window_services,
                                            const pipeline::StartCheck& check) {
    if (!app::WindowCanOpen(std::getenv)) return app::ExitStatus(app::RefuseWindow(messages));
    return app::RunWindowModule(argc, argv, state, window_services, check, std::cerr);
  };

  pipeline::AppState state;
  state.CompressionThreads = *threads;
  state.WinePrefix = prefix;
  state.WineLoader = platform::WineLoader();
  return app::StartProgram(platform::posix::ArgumentText(argc, argv), state, services, resolve,
                           run_window, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "Marvok: " << e.what() << "\n";
    return 1;
  }
}
