/*
 * Builds a fixed-size form from twip coordinates, fills it through Form_Load and leaves the answer
 * in public members. Both buttons set `ok` and then hide the dialog, which ends exec() but keeps
 * the object alive for the caller to read. Other ways of closing go through the rejected signal,
 * which clears `ok`.
 */
#include "ui/document_set_dialog.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "ui/dialog_layout.h"

namespace ui {

namespace {

// The explanation inside the frame, one label a line; the first line ends with a space.
constexpr const char* kExplanation[] = {
    "목록에 표시되어 있는 모든 문서를 대표하는 문서 묶음으로 ",
    "zu에 등록됩니다. Ortamo에서 문서 묶음을 선택하면",
    "포함된 문서 목록이 표시되고, 목록에서 선택한 문서의",
    "내용이 화면에 표시됩니다.",
    "예를 들면 '외계인 이야기 1, 2, 3, ..'과 같이 여러 권으로",
    "이루어진 책을 '외계인 이야기'라는 이름의 문서 묶음으로",
    "등록할 수 있습니다.",
};
// One top for each explanation line, in twips inside the frame; the constructor reads both arrays
// with one index, so they must stay equally long. Lines are 240 apart, with 300 before the fifth,
// where the example starts.
constexpr int kExplanationTops[] = {300, 540, 780, 1020, 1320, 1560, 1800};

}  // namespace

DocumentSetDialog::DocumentSetDialog(QWidget* parent, const QString& current_name,
                                     const QString& current_description, bool defined)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      defined_(defined) {
  setObjectName(QStringLiteral("DocumentSetDialog"));
  setWindowTitle(QStringLiteral("문서 묶기"));
  FixClientSizeInTwips(this, 5520, 4080);

  fraExplanation = new QGroupBox(QStringLiteral("문서 묶음이란?"), this);
  fraExplanation->setObjectName(QStringLiteral("fraExplanation"));
  PlaceInTwips(fraExplanation, 240, 120, 5055, 2175);
  for (std::size_t i = 0; i < std::size(kExplanation); ++i) {
    // The frame is the parent, so it owns the label and the position counts from the frame's
    // corner.
    auto* line = new QLabel(QString::fromUtf8(kExplanation[i]), fraExplanation);
    line->setObjectName(QStringLiteral("lblExplanation%1").arg(i + 1));
    MoveInTwips(line, 180, kExplanationTops[i]);
  }

  lblDocSetName = new QLabel(QStringLiteral("문서 묶음의 이름"), this);
  lblDocSetName->setObjectName(QStringLiteral("lblDocSetName"));
  MoveInTwips(lblDocSetName, 240, 2580);
  txtDocSetName = new QLineEdit(this);
  txtDocSetName->setObjectName(QStringLiteral("txtDocSetName"));
  PlaceInTwips(txtDocSetName, 1680, 2535, 3615, 270);

  lblDocSetDesc = new QLabel(QStringLiteral("문서 묶음의 설명"), this);
  lblDocSetDesc->setObjectName(QStringLiteral("lblDocSetDesc"));
  MoveInTwips(lblDocSetDesc, 240, 2925);
  txtDocSetDesc = new QLineEdit(this);
  txtDocSetDesc->setObjectName(QStringLiteral("txtDocSetDesc"));
  PlaceInTwips(txtDocSetDesc, 1680, 2880, 3615, 270);

  cmdOK = new QPushButton(QStringLiteral("확인"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  PlaceInTwips(cmdOK, 1455, 3420, 1215, 495);
  // Enter in either text field presses this button.
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QStringLiteral("취소"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  PlaceInTwips(cmdCancel, 2850, 3420, 1215, 495);

  setTabOrder(txtDocSetName, txtDocSetDesc);
  setTabOrder(txtDocSetDesc, cmdOK);
  setTabOrder(cmdOK, cmdCancel);

  // Installed before Form_Load asks for the focus, so the first FocusIn already selects the name.
  txtDocSetName->installEventFilter(this);
  txtDocSetDesc->installEventFilter(this);
  connect(cmdOK, &QPushButton::clicked, this, &DocumentSetDialog::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &DocumentSetDialog::cmdCancel_Click);
  // Escape and the title-bar close reject the dialog: as 취소.
  connect(this, &QDialog::rejected, this, [this] { ok = false; });

  Form_Load(current_name, current_description);
}

void DocumentSetDialog::Form_Load(const QString& current_name, const QString& current_description) {
  // The result starts as not confirmed and stays so until cmdOK_Click gets past its question.
  ok = false;
  name.clear();
  description.clear();
  txtDocSetName->setText(current_name);
  txtDocSetDesc->setText(current_description);
  txtDocSetName->setFocus(Qt::OtherFocusReason);
}

// The question appears when a set is defined and the name is exactly empty; blanks count as a
// name. Any answer but Yes keeps the dialog open with the focus back on the name. Without a
// defined set an empty name passes unasked, since there is nothing to lose.
void DocumentSetDialog::cmdOK_Click() {
  // An emptied name drops the set: never without a word.
  if (defined_ && txtDocSetName->text().isEmpty() &&
      QMessageBox::question(this, windowTitle(),
                            QStringLiteral("문서 묶음의 이름이 비어 있습니다. 문서 묶음을 풀까요?"),
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes) {
    txtDocSetName->setFocus(Qt::OtherFocusReason);
    return;
  }
  ok = true;
  name = txtDocSetName->text();
  description = txtDocSetDesc->text();
  // hide() does not emit rejected, whose handler would turn `ok` false again.
  hide();
}

void DocumentSetDialog::cmdCancel_Click() {
  // Set by hand for the same reason: hiding alone would not reach the rejected handler.
  ok = false;
  hide();
}

bool DocumentSetDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* box = qobject_cast<QLineEdit*>(watched)) box->selectAll();
  }
  // The event is passed on, so the field still gets its focus after its text is selected.
  return QDialog::eventFilter(watched, event);
}

}  // namespace ui
