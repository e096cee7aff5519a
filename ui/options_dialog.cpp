/*
 * Shows four stored options as check boxes and writes them back when the dialog is dismissed. The
 * constructor builds the boxes and fills them from AppState once; from then on the boxes
 * themselves hold what the user sees between showings. The close button, Escape and the title bar
 * all end in cmdClose_Click, which copies the boxes to AppState, writes each to the settings store
 * and hides the dialog. ShowOptionDialog keeps one dialog alive across openings and runs it
 * modally.
 */
#include "ui/options_dialog.h"

#include <QCheckBox>
#include <QPushButton>

#include "pipeline/app_state.h"
#include "platform/messages.h"
#include "platform/settings_store.h"
#include "settings/stored_names.h"
#include "ui/dialog_layout.h"

namespace ui {

namespace {

// The store takes text, so the flags are written as these two words.
const char* TrueOrFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

// The state and the settings are kept by reference and used at each closing, so both have to
// outlive the dialog, which stays loaded after it is hidden. The same holds for `messages` when it
// is not null.
OptionsDialog::OptionsDialog(pipeline::AppState& state, platform::SettingsStore& settings,
                             QWidget* parent, platform::Messages* messages)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      state_(state),
      settings_(settings),
      messages_(messages) {
  setObjectName(QStringLiteral("OptionsDialog"));
  setWindowTitle(QStringLiteral("옵션"));
  // Wide enough for the fourth option's text in full.
  FixClientSizeInTwips(this, 4935, 3255);

  chkCompress = new QCheckBox(QStringLiteral("zu에 파일을 압축한 후 등록하기"), this);
  chkCompress->setObjectName(QStringLiteral("chkCompress"));
  PlaceInTwips(chkCompress, 278, 180, 3075, 315);
  chkShowSplash = new QCheckBox(QStringLiteral("처음 화면 (Splash Screen) 표시하기"), this);
  chkShowSplash->setObjectName(QStringLiteral("chkShowSplash"));
  PlaceInTwips(chkShowSplash, 278, 630, 3375, 315);
  chkOmitExtension = new QCheckBox(QStringLiteral("파일을 목록에 추가할 때 확장자 생략하기"), this);
  chkOmitExtension->setObjectName(QStringLiteral("chkOmitExtension"));
  PlaceInTwips(chkOmitExtension, 300, 1080, 3735, 315);
  chkConvertUtf8 =
      new QCheckBox(QStringLiteral("UTF-8 문서를 기기의 문자 코드로 바꾸어 등록하기"), this);
  chkConvertUtf8->setObjectName(QStringLiteral("chkConvertUtf8"));
  PlaceInTwips(chkConvertUtf8, 300, 1530, 4455, 315);
  // Clearing the list after the AutoSync preparation was never made: the box is never touched and
  // has no effect anywhere.
  chkUnusedClearList = new QCheckBox(QStringLiteral("오토싱크 준비 후 목록 지우기"), this);
  chkUnusedClearList->setObjectName(QStringLiteral("chkUnusedClearList"));
  PlaceInTwips(chkUnusedClearList, 300, 2010, 2835, 315);
  chkUnusedClearList->setEnabled(false);

  cmdClose = new QPushButton(QStringLiteral("닫기"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  PlaceInTwips(cmdClose, 1860, 2610, 1215, 495);

  // The close button is made last but comes first in the tab order, as it has the focus when the
  // dialog opens. The disabled box is left out because it can't take the focus.
  setTabOrder(cmdClose, chkCompress);
  setTabOrder(chkCompress, chkShowSplash);
  setTabOrder(chkShowSplash, chkOmitExtension);
  setTabOrder(chkOmitExtension, chkConvertUtf8);

  connect(cmdClose, &QPushButton::clicked, this, &OptionsDialog::cmdClose_Click);

  // This needs the boxes above and runs only here. A later change to AppState from elsewhere does
  // not reach the check marks of a loaded dialog, and the next closing would overwrite it.
  Form_Load();
}

void OptionsDialog::Form_Load() {
  chkCompress->setChecked(state_.compress);
  chkShowSplash->setChecked(state_.show_splash);
  chkOmitExtension->setChecked(state_.omit_extension);
  chkConvertUtf8->setChecked(state_.convert_utf8);
  cmdClose->setFocus(Qt::OtherFocusReason);
}

// Each row ties a field of AppState to its box and its key. The reference member makes the
// assignment in the loop write straight to AppState. A new option needs a row here and a line in
// Form_Load.
void OptionsDialog::cmdClose_Click() {
  struct Option {
    bool& value;
    const QCheckBox* box;
    std::string_view key;
  };
  const Option options[] = {
      {state_.compress, chkCompress, settings::kCompressKey},
      {state_.show_splash, chkShowSplash, settings::kShowSplashKey},
      {state_.omit_extension, chkOmitExtension, settings::kOmitExtensionKey},
      {state_.convert_utf8, chkConvertUtf8, settings::kConvertUtf8Key},
  };
  bool all_written = true;
  // A failed write does not end the loop: the remaining options are still taken over and written,
  // and the user gets one message however many failed.
  for (const Option& option : options) {
    option.value = option.box->isChecked();
    const base::Status written = settings_.Write(
        std::string(settings::kOptionSection), std::string(option.key), TrueOrFalse(option.value));
    if (!written.ok()) all_written = false;
  }
  // The options hold for this run either way; say so when they will not last to the next one.
  if (!all_written && messages_ != nullptr) {
    messages_->Show("옵션을 저장하지 못했습니다. 바꾼 옵션은 이번 실행에만 적용됩니다.",
                    platform::kErrorTitle, platform::MessageIcon::kWarning);
  }
  // Hidden, not closed: the dialog stays loaded with its check marks.
  hide();
}

// QDialog calls reject for Escape and for the title-bar close. The base version is not called;
// hiding the dialog is enough to end its exec().
void OptionsDialog::reject() { cmdClose_Click(); }

// The dialog is reused, so the focus would otherwise stay on the box the user touched last.
void OptionsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  cmdClose->setFocus(Qt::OtherFocusReason);
}

// The QPointer becomes null by itself when the owner deletes the dialog with its other children,
// and the next call then makes a new one. While a dialog is loaded, the other arguments are
// ignored: it keeps the state, settings and messages it was made with.
void ShowOptionDialog(QPointer<OptionsDialog>& dialog, pipeline::AppState& state,
                      platform::SettingsStore& settings, QWidget* owner,
                      platform::Messages* messages) {
  if (dialog == nullptr) {
    dialog = new OptionsDialog(state, settings, owner, messages);
  }
  dialog->exec();
}

}  // namespace ui
