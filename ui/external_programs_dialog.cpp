/*
 * Builds a fixed-size dialog by creating each control as a child of the dialog and placing it at
 * coordinates given in twips. The program list and its buttons come first, then a small table
 * drives the four caption-and-edit rows, and the close button sits below them. The constructor
 * fills the member pointers, but Qt's parent ownership deletes the widgets.
 */
#include "ui/external_programs_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ui/dialog_layout.h"

namespace ui {

namespace {

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// CustomizeWindowHint turns off the default title-bar hints, so the title, system menu and close
// box must each be asked for.
ExternalProgramsDialog::ExternalProgramsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ExternalProgramsDialog"));
  setWindowTitle(QStringLiteral("외부 프로그램 설정"));
  FixClientSizeInTwips(this, 4665, 4725);

  lstPrograms = new QListWidget(this);
  lstPrograms->setObjectName(QStringLiteral("lstPrograms"));
  PlaceInTwips(lstPrograms, 120, 120, 3255, 1935);

  cmdAdd = Button(QStringLiteral("추가..."), "cmdAdd", this);
  PlaceInTwips(cmdAdd, 3480, 120, 1065, 375);
  cmdDelete = Button(QStringLiteral("삭제"), "cmdDelete", this);
  PlaceInTwips(cmdDelete, 3480, 555, 1065, 375);
  cmdMoveUp = Button(QStringLiteral("▲"), "cmdMoveUp", this);
  cmdMoveUp->setToolTip(QStringLiteral("위로 이동"));
  PlaceInTwips(cmdMoveUp, 3480, 1680, 495, 375);
  cmdMoveDown = Button(QStringLiteral("▼"), "cmdMoveDown", this);
  cmdMoveDown->setToolTip(QStringLiteral("아래로 이동"));
  PlaceInTwips(cmdMoveDown, 4050, 1680, 495, 375);

  struct Row {
    const char* caption;
    QLineEdit** box;
    const char* box_name;
    QPushButton** button;
    const char* button_text;
    const char* button_name;
  };
  // Each entry holds the addresses of member pointers, so the loop can fill the members
  // themselves; a null button means the row has none.
  const Row rows[] = {
      {"메뉴 표시", &txtMenuText, "txtMenuText", nullptr, nullptr, nullptr},
      {"실행 파일", &txtProgram, "txtProgram", &cmdBrowseProgram, "...", "cmdBrowseProgram"},
      {"인자", &txtArguments, "txtArguments", &cmdArguments, "▼", "cmdArguments"},
      {"실행 위치", &txtWorkingDir, "txtWorkingDir", &cmdWorkingDir, "▼", "cmdWorkingDir"},
  };
  // Rows start at 2235, 2670, 3105 and 3540; the last ends at 3855, above the close button at
  // 4080.
  int top = 2235;
  for (const Row& row : rows) {
    auto* caption = new QLabel(QString::fromUtf8(row.caption), this);
    MoveInTwips(caption, 120, top + 60);
    *row.box = new QLineEdit(this);
    (*row.box)->setObjectName(QString::fromLatin1(row.box_name));
    // Both widths keep one right edge at 4545: 1200 + 3345 alone, or 1200 + 2925, a gap of 60, and
    // the 360-wide button.
    PlaceInTwips(*row.box, 1200, top, row.button != nullptr ? 2925 : 3345, 315);
    if (row.button != nullptr) {
      *row.button = Button(QString::fromUtf8(row.button_text), row.button_name, this);
      PlaceInTwips(*row.button, 4185, top, 360, 315);
    }
    top += 435;
  }

  cmdClose = Button(QStringLiteral("닫기"), "cmdClose", this);
  PlaceInTwips(cmdClose, 1725, 4080, 1215, 465);
  connect(cmdClose, &QPushButton::clicked, this, &ExternalProgramsDialog::cmdClose_Click);
}

// Hiding a dialog also ends its exec() loop, so a caller waiting there goes on.
void ExternalProgramsDialog::cmdClose_Click() { hide(); }

}  // namespace ui
