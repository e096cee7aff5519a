#pragma once

// The dialog that names and describes a document set. It opens with the current set's name and
// description, hands its result back in its public members and hides itself on its buttons;
// DefineDocumentSet reads them and then deletes the dialog. 취소, Escape and the title-bar close
// leave `ok` false; 확인 with the name emptied asks before handing back the empty name that drops
// a defined set.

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
  // `defined`: a set is defined now, with `current_name` and `current_description`.
  DocumentSetDialog(QWidget* parent, const QString& current_name,
                    const QString& current_description, bool defined);

  // The result: true only after "확인" (and the drop agreed to); the two texts exactly as typed.
  bool ok = false;
  QString name;
  QString description;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load(const QString& current_name, const QString& current_description);
  void cmdOK_Click();
  void cmdCancel_Click();

  QGroupBox* fraExplanation = nullptr;
  QLabel* lblDocSetName = nullptr;
  QLabel* lblDocSetDesc = nullptr;
  QLineEdit* txtDocSetName = nullptr;
  QLineEdit* txtDocSetDesc = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  bool defined_ = false;
};

}  // namespace ui
