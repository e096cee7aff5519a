#pragma once

// The options dialog: the four options of AppState as check boxes. "닫기" stores them (in AppState
// and in the settings store) and hides the dialog, which stays loaded, so the next opening shows
// the same check marks. Escape and the title-bar close do as 닫기: the dialog has no cancel, and a
// change the user sees checked is never thrown away.
//
// Keep it in a QPointer and make a new one when it is null; ShowOptionDialog does exactly that.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QPushButton;

namespace pipeline {
struct AppState;
}
namespace platform {
class Messages;
class SettingsStore;
}  // namespace platform

namespace ui {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // `messages`, when given, reports options that could not be written to the store.
  OptionsDialog(pipeline::AppState& state, platform::SettingsStore& settings, QWidget* parent,
                platform::Messages* messages = nullptr);

  // Escape and the title-bar close.
  void reject() override;

 protected:
  // Each showing starts on 닫기.
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void cmdClose_Click();

  pipeline::AppState& state_;
  platform::SettingsStore& settings_;
  platform::Messages* messages_;

  QCheckBox* chkCompress = nullptr;
  QCheckBox* chkShowSplash = nullptr;
  QCheckBox* chkOmitExtension = nullptr;
  QCheckBox* chkConvertUtf8 = nullptr;
  QCheckBox* chkUnusedClearList = nullptr;  // "오토싱크 준비 후 목록 지우기", never enabled
  QPushButton* cmdClose = nullptr;
};

// Shows the options dialog modally, owned by `owner`: the one in `dialog` when it is still loaded,
// else a new one, kept in `dialog` for the next time.
void ShowOptionDialog(QPointer<OptionsDialog>& dialog, pipeline::AppState& state,
                      platform::SettingsStore& settings, QWidget* owner,
                      platform::Messages* messages = nullptr);

}  // namespace ui
