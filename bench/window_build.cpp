// The window's build against the batch build of the same documents, in one process and in
// interleaved rounds. The window's time runs from 오토싱크 준비 until its status line says that the
// tables are in place ("오토싱크를 준비합니다.."), the list showing the build's progress all the
// while (on the offscreen platform unless QT_QPA_PLATFORM says otherwise); the batch build's is
// BuildDatabase() in the list-file mode, into a folder of its own. The install command is not
// part of either. Prints the two medians of the rounds in seconds, the window's first.
// Usage: window_build [--compress] [--rounds N] DOCUMENT...

#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/compression_threads.h"
#include "pipeline/app_state.h"
#include "pipeline/build_database.h"
#include "pipeline/build_messages.h"
#include "platform/messages.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/system_services.h"
#include "tables/parts_table.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

// The boxes of the window's builds, kept from the screen: the install command, which is not
// there, fails each time.
class KeptMessages final : public platform::Messages {
 public:
  void Show(const std::string& text, const std::string&, platform::MessageIcon) override {
    texts.push_back(text);
  }
  std::string InputBox(const std::string&, const std::string&,
                       const std::string& proposed) override {
    return proposed;
  }
  std::vector<std::string> texts;
};

class KeptNotices final : public ui::Notices {
 public:
  void ShowNotice(int, const std::string&, const std::string&, platform::MessageIcon) override {}
};

// Ends `loop` when the window's status line says that the tables are in place.
class TablesInPlace final : public platform::StatusLine {
 public:
  void ShowStatus(const std::string& text) override {
    if (text == pipeline::build_messages::kPreparingAutoSync && loop != nullptr) {
      at = Clock::now();
      loop->quit();
    }
  }
  QEventLoop* loop = nullptr;
  Clock::time_point at;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Arguments {
  bool compress = false;
  int rounds = 5;
  std::vector<std::string> documents;  // absolute paths
};

std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--compress") {
      arguments.compress = true;
    } else if (word == "--rounds" && i + 1 < argc) {
      arguments.rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      arguments.documents.push_back(std::filesystem::absolute(argv[i]).string());
    }
  }
  if (arguments.documents.empty()) return std::nullopt;
  return arguments;
}

// One build in the window, in seconds until its tables are in place; none when it failed, which
// has been told. Returns once the build has ended.
std::optional<double> TimeWindowBuild(ui::MainWindow& window, TablesInPlace& in_place,
                                      const KeptMessages& messages) {
  QEventLoop loop;
  in_place.loop = &loop;
  in_place.at = {};
  // A build that fails ends before its tables are in place.
  QObject::connect(&window, &ui::MainWindow::BuildFinished, &loop, &QEventLoop::quit);
  const Clock::time_point start = Clock::now();
  if (const base::Status started = window.RunAutoSyncPreparation(); !started.ok()) {
    std::cerr << started.message() << "\n";
    return std::nullopt;
  }
  loop.exec();
  in_place.loop = nullptr;
  // The rest of the build (the install command) ends before the next round.
  while (window.Building()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (in_place.at == Clock::time_point{}) {
    std::cerr << "the window's build failed"
              << (messages.texts.empty() ? std::string() : ": " + messages.texts.back()) << "\n";
    return std::nullopt;
  }
  return std::chrono::duration<double>(in_place.at - start).count();
}

// One batch build of `batch` into `dir`, in seconds; none when it failed, which has been told.
std::optional<double> TimeBatchBuild(const pipeline::DocumentBatch& batch, bool compress,
                                     std::size_t threads, const std::filesystem::path& dir,
                                     platform::Services& services) {
  pipeline::AppState state;
  state.mode = pipeline::RunMode::kListFile;
  state.compress = compress;
  state.compression_threads = threads;
  state.output_dir = dir.string();
  tables::PartsIdCounter parts_ids;
  const Clock::time_point start = Clock::now();
  const base::Status built = pipeline::BuildDatabase(batch, state, parts_ids, services);
  if (!built.ok()) {
    std::cerr << built.message() << "\n";
    return std::nullopt;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) {
    std::cerr << "usage: window_build [--compress] [--rounds N] DOCUMENT...\n";
    return 2;
  }

  QApplication application(argc, argv);
  platform::SystemServices system = platform::MakeSystemServices();
  KeptMessages messages;
  platform::SilentStatusLine silent;
  platform::qt::QtSettingsStore settings(platform::qt::QtSettingsStore::DefaultsOnly{});
  platform::Services services{
      *system.files, *system.code_page, *system.compressor, messages, silent,
      *system.clock, *system.launcher,  *system.registry,   settings, *system.install_command};
  const base::Result<std::size_t> threads = app::CompressionThreadsOfThisProcess();
  if (!threads.ok()) {
    std::cerr << threads.status().message() << "\n";
    return 1;
  }

  pipeline::AppState window_state;
  window_state.show_splash = false;
  window_state.compress = arguments->compress;
  window_state.compression_threads = *threads;
  TablesInPlace in_place;
  KeptNotices notices;
  ui::MainWindowHooks hooks;
  hooks.messages = &messages;
  hooks.status_observer = &in_place;
  hooks.notices = &notices;
  ui::MainWindow window(window_state, services, hooks);
  window.InitUserInterface();
  window.show();
  if (const base::Status added = window.AddDocumentFiles(arguments->documents); !added.ok()) {
    std::cerr << added.message() << "\n";
    return 1;
  }

  const std::filesystem::path batch_dir =
      std::filesystem::temp_directory_path() / ("marvok-window-build-" + std::to_string(getpid()));
  std::filesystem::create_directories(batch_dir);
  pipeline::DocumentBatch batch;
  for (const std::string& path : arguments->documents) batch.push_back({path, path, ""});

  std::vector<double> window_times;
  std::vector<double> batch_times;
  for (int round = 0; round < arguments->rounds; ++round) {
    const std::optional<double> in_window = TimeWindowBuild(window, in_place, messages);
    const std::optional<double> in_batch =
        in_window ? TimeBatchBuild(batch, arguments->compress, *threads, batch_dir, services)
                  : std::nullopt;
    if (!in_window || !in_batch) {
      std::filesystem::remove_all(batch_dir);
      return 1;
    }
    window_times.push_back(*in_window);
    batch_times.push_back(*in_batch);
  }
  std::filesystem::remove_all(batch_dir);
  std::cout << Median(window_times) << " " << Median(batch_times) << "\n";
  return 0;
}
