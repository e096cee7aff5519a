// The process entry: makes the platform services of this system once and hands over to the start
// routine. A build with the window (MARVOK_WINDOW) loads it from its module; one without it has
// the batch modes only. The Windows build's settings live in the registry. Built twice on
// Windows: marvok.exe (a console program, the window when started without arguments) and, with
// MARVOK_WINDOW_PROGRAM, marvokw.exe (a program without a console that always opens the window).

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

#if defined(MARVOK_WINDOW_PROGRAM)
constexpr bool kWindowProgram = true;
#else
constexpr bool kWindowProgram = false;
#endif

// The arguments from which the window's Qt reads its own options (-platform, -style): the
// program's own on Linux, their UTF-8 form on Windows. Lives until the window has closed.
class WindowArguments {
 public:
  WindowArguments(const std::vector<std::string>& words, int argc, platform::NativeArgument* argv)
      : argc_(argc) {
#if defined(_WIN32)
    (void)argv;
    texts_.emplace_back("marvok");
    texts_.insert(texts_.end(), words.begin(), words.end());
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
    argc_ = static_cast<int>(texts_.size());
    argv_ = pointers_.data();
#else
    (void)words;
    argv_ = argv;
#endif
  }
  int argc() const { return argc_; }
  char** argv() const { return argv_; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
  int argc_;
  char** argv_ = nullptr;
};

#if MARVOK_WINDOW && defined(_WIN32)
int OpenWindow(const WindowArguments& arguments, platform::Messages& messages,
               pipeline::AppState& state, platform::Services& services,
               const pipeline::StartCheck& check) {
  return app::RunWindowModule(arguments.argc(), arguments.argv(), state, services, check, messages);
}
#elif MARVOK_WINDOW
int OpenWindow(const WindowArguments& arguments, platform::Messages& messages,
               pipeline::AppState& state, platform::Services& services,
               const pipeline::StartCheck& check) {
  if (!app::WindowCanOpen(std::getenv)) return app::ExitStatus(app::RefuseWindow(messages));
  return app::RunWindowModule(arguments.argc(), arguments.argv(), state, services, check,
                              std::cerr);
}
#else
int OpenWindow(const WindowArguments&, platform::Messages& messages, pipeline::AppState&,
               platform::Services&, const pipeline::StartCheck&) {
  return app::ExitStatus(app::RefuseWindowInThisBuild(messages));
}
#endif

// The batch modes' messages; in marvokw.exe, which has no console, message boxes.
void UseMessagesOfThisProgram(platform::SystemServices& system) {
#if defined(_WIN32)
  if (kWindowProgram) system.messages = platform::MakeMessageBoxMessages();
#else
  (void)system;
#endif
}

int Run(const std::vector<std::string>& program_words, int argc, platform::NativeArgument* argv) {
  // marvokw.exe opens the window whatever its words say; they are Qt's options then.
  const std::vector<std::string> words =
      kWindowProgram ? std::vector<std::string>() : program_words;
  const WindowArguments window_arguments(program_words, argc, argv);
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
  UseMessagesOfThisProgram(system);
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
  auto run_window = [&window_arguments, &messages](pipeline::AppState& state,
                                                   platform::Services& window_services,
                                                   const pipeline::StartCheck& check) {
    return OpenWindow(window_arguments, messages, state, window_services, check);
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
