#include "ui/document_set.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

#include "pipeline/app_state.h"
#include "pipeline/document_ids.h"
#include "platform/clock.h"
#include "ui/document_set_dialog.h"
#include "ui/qt_text.h"

namespace ui {

namespace {

const QColor kSetColour(0, 255, 0);
const QColor kNoSetColour(0, 0, 255);

void ShowOnLabel(QLabel* label, const QString& text, const QColor& colour) {
  if (label == nullptr) return;
  label->setText(text);
  SetLabelTextColour(label, colour);
  // The labels size themselves to their text.
  label->adjustSize();
}

}  // namespace

void SetLabelTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

void DefineDocumentSet(QWidget* owner, pipeline::AppState& state, platform::Clock& clock,
                       QLabel* lblDocSet, QLabel* lblDocSetDesc) {
  bool ok = false;
  QString name;
  QString description;
  {
    DocumentSetDialog dialog(owner, Q(state.doc_set_active ? state.doc_set_name : std::string()),
                             Q(state.doc_set_active ? state.doc_set_desc : std::string()),
                             state.doc_set_active);
    dialog.exec();
    ok = dialog.ok;
    name = dialog.name;
    description = dialog.description;
  }  // unloaded here

  if (!ok) return;  // the set stays as it was
  if (name.isEmpty()) {
    DropDocumentSet(state, lblDocSet, lblDocSetDesc);
    return;
  }
  ShowDefinedDocumentSet(state, clock, name.toStdString(), description.toStdString(), lblDocSet,
                         lblDocSetDesc);
}

void ShowDefinedDocumentSet(pipeline::AppState& state, platform::Clock& clock,
                            const std::string& name, const std::string& description,
                            QLabel* lblDocSet, QLabel* lblDocSetDesc) {
  state.doc_set_active = true;
  state.doc_set_name = name;
  state.doc_set_desc = description;
  ShowOnLabel(lblDocSet, QStringLiteral("[") + Q(name) + QStringLiteral("]"), kSetColour);
  ShowOnLabel(lblDocSetDesc, QStringLiteral("[") + Q(description) + QStringLiteral("]"),
              kSetColour);
  state.doc_set_id = pipeline::DocumentSetId(clock.Now());
}

void DropDocumentSet(pipeline::AppState& state, QLabel* lblDocSet, QLabel* lblDocSetDesc) {
  state.doc_set_active = false;
  state.doc_set_name.clear();
  ShowOnLabel(lblDocSet, Q(kNoDocumentSetText), kNoSetColour);
  ShowOnLabel(lblDocSetDesc, Q(kNoDocumentSetText), kNoSetColour);
}

}  // namespace ui
