#pragma once

// The dialog that names and describes a document set. It hands its result back in its public
// members and hides itself on its buttons; DefineDocumentSet reads them and then deletes the
// dialog, so every definition starts from an empty dialog.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class DocumentSetDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DocumentSetDialog(QWidget* parent);

  // The result: true only after "확인"; the two texts exactly as typed.
  bool ok = false;
  QString name;
  QString description;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void cmdOK_Click();
  void cmdCancel_Click();

  QGroupBox* fraExplanation = nullptr;
  QLabel* lblDocSetName = nullptr;
  QLabel* lblDocSetDesc = nullptr;
  QLineEdit* txtDocSetName = nullptr;
  QLineEdit* txtDocSetDesc = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
};

}  // namespace ui
