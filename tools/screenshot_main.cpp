// Opens the main window with the documents named on the command line, prepares AutoSync for them
// (the install command is not started) and saves two pictures of the window: one during the build,
// with its progress bar, to the first argument, and one after it to the second. Run under a
// display server, e.g. Xvfb: tools/screenshot-main does. MARVOK_SCREENSHOT_DARK=1 pictures the
// window in a dark theme (Qt's Fusion style with a dark palette); QT_SCALE_FACTOR scales it.

#include <QApplication>
#include <QEventLoop>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "pipeline/app_state.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/wine_install_command.h"
#include "platform/services.h"
#include "ui/application_setup.h"
#include "ui/main_window.h"

namespace {

// The pieces compressed before the build is held for its picture: about half of the documents of
// tools/screenshot-main.
constexpr int kFreeCompressions = 6;

class SameCodePage : public platform::CodePage {
 public:
  std::string ToAnsi(std::string_view utf8) const override { return std::string(utf8); }
  std::string FromAnsi(std::string_view ansi) const override { return std::string(ansi); }
};

// Copies each piece as it is; the calls after the first `free_calls` wait until Release(), so
// that the build can be pictured while it runs.
class HeldCompressor : public platform::Compressor {
 public:
  explicit HeldCompressor(int free_calls) : free_calls_(free_calls) {}
  base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                      std::vector<std::uint8_t>& output) override {
    {
      std::unique_lock lock(mutex_);
      if (++calls_ > free_calls_) {
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
      }
    }
    output.assign(input.begin(), input.end());
    return static_cast<std::int32_t>(output.size());
  }
  // False when the build ended without coming to the held call.
  bool WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return held_; });
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int free_calls_;
  int calls_ = 0;
  bool held_ = false;
  bool released_ = false;
};

class PrintedMessages : public platform::Messages {
 public:
  void Show(const std::string& text, const std::string& title, platform::MessageIcon) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  }
  std::string InputBox(const std::string&, const std::string&,
                       const std::string& proposed) override {
    return proposed;
  }
};

class FixedClock : public platform::Clock {
 public:
  platform::LocalTime Now() override { return {2026, 1, 1, 9, 0, 0}; }
  void Sleep(std::chrono::milliseconds) override {}
};

class NoLauncher : public platform::ProgramLauncher {
 public:
  base::Status Start(const std::string&, const std::vector<std::string>&,
                     const platform::EnvironmentVariables&) override {
    return base::Status::Ok();
  }
};

class NoRegistry : public platform::Registry {
 public:
  std::optional<platform::RegistryValue> Read(platform::RegistryRoot, const std::string&,
                                              const std::string&) override {
    return std::nullopt;
  }
};

class MemorySettings : public platform::SettingsStore {
 public:
  std::string Read(const std::string& section, const std::string& key,
                   const std::string& default_value) override {
    const auto found = values_.find(section + "\n" + key);
    return found == values_.end() ? default_value : found->second;
  }
  base::Status Write(const std::string& section, const std::string& key,
                     const std::string& value) override {
    values_[section + "\n" + key] = value;
    return base::Status::Ok();
  }

 private:
  std::map<std::string, std::string> values_;
};

bool Save(QWidget& window, const char* path) {
  return window.grab().save(QString::fromLocal8Bit(path));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: marvok_screenshot DURING.png AFTER.png DOCUMENT...\n");
    return 1;
  }
  QApplication application(argc, argv);
  (void)ui::SetUpApplication(application);
  if (qEnvironmentVariableIntValue("MARVOK_SCREENSHOT_DARK") == 1) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(55, 55, 58));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    QApplication::setPalette(dark);
  }
  platform::posix::PosixFileSystem files;
  SameCodePage code_page;
  HeldCompressor compressor(kFreeCompressions);
  PrintedMessages messages;
  platform::SilentStatusLine status;
  FixedClock clock;
  NoLauncher launcher;
  NoRegistry registry;
  MemorySettings settings;
  platform::posix::WineInstallCommand install_command(files, "", "wine");
  platform::Services services{files, code_page, compressor, messages, status,
                              clock, launcher,  registry,   settings, install_command};
  pipeline::AppState state;
  state.show_splash = false;
  state.compress = true;

  ui::MainWindow form(state, services);
  form.Form_Load();
  form.resize(820, 470);
  form.show();
  for (int i = 3; i < argc; ++i) {
    const base::Status s = form.AddDocumentFile(argv[i]);
    if (!s.ok()) std::fprintf(stderr, "%s\n", s.message().c_str());
  }
  form.lvDocList->setCurrentItem(form.lvDocList->topLevelItem(0));
  form.lvDocList->resizeColumnToContents(window_model::kTitleColumn);

  int result = 0;
  QTimer::singleShot(300, &form, [&] {
    QEventLoop finished;
    QObject::connect(&form, &ui::MainWindow::BuildFinished, &finished, &QEventLoop::quit);
    (void)form.RunAutoSyncPreparation();
    if (!compressor.WaitUntilHeld()) {
      std::fprintf(stderr, "the build ended before it could be pictured\n");
      result = 1;
    }
    // Let the window show what the build has sent it so far.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    if (!Save(form, argv[1])) result = 1;
    compressor.Release();
    if (form.Building()) finished.exec();
    form.lvDocList->setCurrentItem(form.lvDocList->topLevelItem(0));
    if (!Save(form, argv[2])) result = 1;
    form.close();
  });
  application.exec();
  return result;
}
