#pragma once

// One main window over fresh fakes, on the offscreen platform, for the window's test programs.

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pipeline/app_state.h"
#include "tests/support/fakes.h"
#include "ui/main_window.h"
#include "window_model/file_open_dialog.h"

namespace window_test {

// Answers the file dialogs from a script; an empty script cancels.
class ScriptedFileDialog : public window_model::FileOpenDialog {
 public:
  std::deque<std::optional<window_model::FileOpenAnswer>> answers;
  std::deque<std::string> save_answers;
  std::vector<window_model::FileOpenRequest> requests;
  std::vector<window_model::FileOpenRequest> save_requests;
  bool fail_unexpectedly = false;  // throws, as a fault deep inside a command would

  std::optional<window_model::FileOpenAnswer> GetOpenFileNames(
      const window_model::FileOpenRequest& r) override {
    requests.push_back(r);
    if (fail_unexpectedly) throw std::runtime_error("dialog broke");
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::string> GetSaveFileName(const window_model::FileOpenRequest& r) override {
    save_requests.push_back(r);
    if (save_answers.empty()) return std::nullopt;
    std::string answer = save_answers.front();
    save_answers.pop_front();
    return answer;
  }
};

inline QStringList Column(QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

struct Fixture {
  test_support::FakeServices fake;
  pipeline::AppState state;
  ScriptedFileDialog dialog;
  std::unique_ptr<ui::MainWindow> form;
  int exits = 0;
  // Where Put writes the documents and which message boxes the window uses; a test that opens
  // the window over services of its own points these at its own fakes.
  test_support::MemFileSystem* files = &fake.files;
  platform::Messages* messages = &fake.messages;
  ui::Notices* notices = nullptr;  // the window's own when null

  Fixture() {
    state.show_splash = false;
    state.compress = false;
    fake.files.AddDirectory("/docs");
  }
  // Opens the window over `services` (the fakes' by default).
  ui::MainWindow& Open(platform::Services* services = nullptr) {
    form = std::make_unique<ui::MainWindow>(
        state, services != nullptr ? *services : fake.services(),
        ui::MainWindowHooks{messages, &dialog, &fake.status, "/opt/marvok", [this] { ++exits; },
                            notices});
    form->Form_Load();
    form->show();
    return *form;
  }
  // A file of `size` bytes in /docs, with line ends every 10 bytes.
  std::string Put(const std::string& name, std::size_t size) {
    std::string text(size, 'x');
    for (std::size_t i = 9; i < size; i += 10) text[i] = '\n';
    files->PutFile("/docs/" + name, text);
    return "/docs/" + name;
  }
  void Add(const std::string& name, std::size_t size) {
    QVERIFY(form->AddDocumentFile(Put(name, size)).ok());
  }
  // Prepares AutoSync from the Tool menu and waits until the build has ended. The wait's bound
  // only keeps a broken build from hanging the test.
  void Build() {
    QSignalSpy finished(form.get(), &ui::MainWindow::BuildFinished);
    form->mnuPrepAutoSync->trigger();
    QVERIFY(form->Building());
    QVERIFY(finished.wait(60'000));
  }
  QTreeWidget* List() { return form->lvDocList; }
};

}  // namespace window_test
