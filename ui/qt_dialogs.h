#pragma once

// The window's modal dialogs behind small interfaces, so that tests can answer them: Qt message
// boxes and input boxes (platform::Messages), the status bar's first panel (platform::StatusLine)
// and the file-open dialog (FileOpenDialog, ui/file_open_dialog.h).

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "platform/messages.h"
#include "window_model/file_open_dialog.h"

namespace ui {

// Qt's message box and input box, modal and owned by `owner`.
class QtMessages : public platform::Messages {
 public:
  explicit QtMessages(QWidget* owner) : owner_(owner) {}
  void Show(const std::string& text, const std::string& title, platform::MessageIcon icon) override;
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& proposed) override;

 private:
  QPointer<QWidget> owner_;
};

// Notices that do not hold the window: each is shown and the caller goes on. A notice is known by
// its `id`: showing one again with the same id puts the new text into the box that is there (or
// shows it again once closed), so that one matter makes one box.
class Notices {
 public:
  virtual ~Notices() = default;
  virtual void ShowNotice(int id, const std::string& text, const std::string& title,
                          platform::MessageIcon icon) = 0;
};

// Qt's message boxes, modeless and owned by `owner`.
class QtNotices : public Notices {
 public:
  explicit QtNotices(QWidget* owner) : owner_(owner) {}
  void ShowNotice(int id, const std::string& text, const std::string& title,
                  platform::MessageIcon icon) override;

 private:
  QPointer<QWidget> owner_;
  std::map<int, QPointer<QMessageBox>> boxes_;
};

// The first panel of the main window's status bar.
class QtStatusLine : public platform::StatusLine {
 public:
  QtStatusLine(QStatusBar* bar, QLabel* panel) : bar_(bar), panel_(panel) {}
  void ShowStatus(const std::string& text) override;

 private:
  static constexpr std::chrono::milliseconds kRepaintInterval{50};

  QPointer<QStatusBar> bar_;
  QPointer<QLabel> panel_;
  QElapsedTimer painted_;  // since the bar was last painted at once
};

// Qt's own file dialog (where the desktop offers none of its own) writes the files' dates in the
// system's locale: this has it write them in the program's (QLocale's default), as the rest of
// the dialog speaks.
void UseProgramLocaleForDates(QFileDialog& dialog);

// Qt's file-open dialog, modal and owned by `owner`.
class QtFileOpenDialog : public window_model::FileOpenDialog {
 public:
  explicit QtFileOpenDialog(QWidget* owner) : owner_(owner) {}
  std::optional<window_model::FileOpenAnswer> GetOpenFileNames(
      const window_model::FileOpenRequest& request) override;
  // Adds ".lst" to a name typed without an extension.
  std::optional<std::string> GetSaveFileName(const window_model::FileOpenRequest& request) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace ui
