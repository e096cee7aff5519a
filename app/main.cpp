// The process entry: makes the platform services of this system once and hands over to the start
// routine. A build with the window (MARVOK_WINDOW) loads it from its module; one without it (the
// Windows build, for now) has the batch modes only. The Windows build's settings live in the
// registry.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/compression_threads.h"
#include "app/information_options.h"
#include "app/start.h"
#include "app/start_checks.h"
#include "base/escape_text.h"
#include "pipeline/app_state.h"
#include "platform/services.h"
#include "platform/system_services.h"

#if defined(_WIN32)
#include "platform/win32/registry_settings_store.h"
#else
#include "platform/qt/qt_settings_store.h"
#endif
#if MARVOK_WINDOW
#include "app/window_module.h"
#endif

namespace {

#if defined(_WIN32)
using SettingsStore = platform::win32::RegistrySettingsStore;

SettingsStore OpenSettings(platform::Messages&) { return SettingsStore(); }
#else
using SettingsStore = platform::qt::QtSettingsStore;

// A settings file that cannot be read safely leaves the defaults, and is never written in this run.
SettingsStore OpenSettings(platform::Messages& messages) {
  if (app::CheckSettingsFile(platform::qt::UserSettingsPath(), messages).ok()) {
    return SettingsStore();
  }
  return SettingsStore(SettingsStore::DefaultsOnly{});
}
#endif

#if MARVOK_WINDOW
int OpenWindow(int argc, char** argv, platform::Messages& messages, pipeline::AppState& state,
               platform::Services& services, const pipeline::StartCheck& check) {
  if (!app::WindowCanOpen(std::getenv)) return app::ExitStatus(app::RefuseWindow(messages));
  return app::RunWindowModule(argc, argv, state, services, check, std::cerr);
}
#else
int OpenWindow(int, platform::NativeArgument*, platform::Messages& messages, pipeline::AppState&,
               platform::Services&, const pipeline::StartCheck&) {
  return app::ExitStatus(app::RefuseWindowInThisBuild(messages));
}
#endif

int Run(const std::vector<std::string>& words, int argc, platform::NativeArgument* argv) {
  platform::UseUtf8StandardStreams();
  platform::UseUsersLanguage();
  const std::string argument_text = platform::ArgumentText(words);
  const std::optional<int> answered = app::AnswerInformationOption(argument_text, std::cout);
  if (answered) return *answered;
  platform::InstallInterruptHandlers();
  const base::Result<std::size_t> threads = app::CompressionThreadsOfThisProcess();
  if (!threads.ok()) {
    std::cerr << "Marvok: " << threads.status().message() << "\n";
    return app::kExitFailed;
  }
  platform::SystemServices system = platform::MakeSystemServices();
  platform::Messages& messages = *system.messages;
  if (!app::CheckCodePage(*system.code_page, messages).ok()) return app::kExitFailed;
  if (!app::CheckSourceDateEpoch(std::getenv(platform::kSourceDateEpochVariable), *system.clock,
                                 messages)
           .ok()) {
    return app::kExitFailed;
  }
  platform::SilentStatusLine status;
  SettingsStore settings = OpenSettings(messages);
  platform::Services services{
      *system.files, *system.code_page, *system.compressor, messages, status,
      *system.clock, *system.launcher,  *system.registry,   settings, *system.install_command};

  platform::FileSystem& files = *system.files;
  const std::string& prefix = system.wine_prefix;
  auto resolve = [&files, &prefix](const std::string& path) -> std::optional<std::string> {
    return platform::ResolveDirectory(files, prefix, path);
  };
  auto run_window = [argc, argv, &messages](pipeline::AppState& state,
                                            platform::Services& window_services,
                                            const pipeline::StartCheck& check) {
    return OpenWindow(argc, argv, messages, state, window_services, check);
  };

  pipeline::AppState state;
  state.compression_threads = *threads;
  return app::StartProgram(words, state, services, resolve, run_window, std::cerr);
}

int Main(int argc, platform::NativeArgument* argv) {
  try {
    return Run(platform::ArgumentWords(argc, argv), argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "Marvok: 예기치 않은 오류로 끝납니다: " << base::MessageText(e.what()) << "\n";
    return 1;
  }
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) { return Main(argc, argv); }
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
