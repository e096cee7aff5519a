// Opens the main window with the documents named on the command line, prepares AutoSync for them
// (the install command is not started) and saves a picture of the window to the first argument.
// Run under a display server, e.g. Xvfb: tools/screenshot-main does.

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <map>
#include <string>

#include "pipeline/app_state.h"
#include "platform/posix/posix_file_system.h"
#include "platform/services.h"
#include "ui/main_window.h"

namespace {

class SameCodePage : public platform::CodePage {
 public:
  std::string ToAnsi(std::string_view utf8) const override { return std::string(utf8); }
  std::string FromAnsi(std::string_view ansi) const override { return std::string(ansi); }
};

class NoCompressor : public platform::Compressor {
 public:
  platform::Result<std::int32_t> Compress(const std::string& source, const std::string&) override {
    return platform::Status::ToolFailed("no compressor: " + source);
  }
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
  platform::Status Start(const std::string&, const std::vector<std::string>&,
                         const platform::EnvironmentVariables&) override {
    return platform::Status::Ok();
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
  platform::Status Write(const std::string& section, const std::string& key,
                         const std::string& value) override {
    values_[section + "\n" + key] = value;
    return platform::Status::Ok();
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: marvok_screenshot OUTPUT.png [DOCUMENT...]\n");
    return 1;
  }
  QApplication application(argc, argv);
  platform::posix::PosixFileSystem files;
  SameCodePage code_page;
  NoCompressor compressor;
  PrintedMessages messages;
  platform::SilentStatusLine status;
  FixedClock clock;
  NoLauncher launcher;
  NoRegistry registry;
  MemorySettings settings;
  platform::Services services{files, code_page, compressor, messages, status,
                              clock, launcher,  registry,   settings};
  pipeline::AppState state;
  state.ShowSplash = false;
  state.Compress = false;

  ui::MainWindow form(state, services);
  form.Form_Load();
  form.resize(820, 470);
  form.show();
  for (int i = 2; i < argc; ++i) {
    const platform::Status s = form.AddDocumentFile(argv[i]);
    if (!s.ok()) std::fprintf(stderr, "%s\n", s.message().c_str());
  }
  if (form.lvDocList->topLevelItemCount() > 0) {
    (void)form.RunAutoSyncPreparation();
    form.lvDocList->setCurrentItem(form.lvDocList->topLevelItem(0));
    form.lvDocList->resizeColumnToContents(ui::kPathColumn);
  }

  int result = 1;
  QTimer::singleShot(500, &form, [&] {
    result = form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    form.close();
  });
  application.exec();
  return result;
}
