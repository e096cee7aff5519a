#pragma once

// The external-programs window: laid out for a list of outside programs, but only "닫기" does
// anything (it hides the window). Its menu item is never enabled, so the window is never shown.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {

class ExternalProgramsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ExternalProgramsDialog(QWidget* parent);

 private:
  void cmdClose_Click();

  QListWidget* lstPrograms = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdDelete = nullptr;
  QPushButton* cmdMoveUp = nullptr;
  QPushButton* cmdMoveDown = nullptr;
  QLineEdit* txtMenuText = nullptr;
  QLineEdit* txtProgram = nullptr;
  QLineEdit* txtArguments = nullptr;
  QLineEdit* txtWorkingDir = nullptr;
  QPushButton* cmdBrowseProgram = nullptr;
  QPushButton* cmdArguments = nullptr;
  QPushButton* cmdWorkingDir = nullptr;
  QPushButton* cmdClose = nullptr;
};

}  // namespace ui
