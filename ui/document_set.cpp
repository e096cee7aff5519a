/*
 * Defines or drops the document set in AppState and writes the outcome to two labels.
 * DefineDocumentSet runs the modal dialog, copies its result out, and then leaves the set alone,
 * drops it or passes it to ShowDefinedDocumentSet. Label colours are picked by contrast with the
 * background, so they stay readable on light and dark windows.
 */
#include "ui/document_set.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "pipeline/app_state.h"
#include "pipeline/document_ids.h"
#include "platform/clock.h"
#include "ui/document_set_dialog.h"
#include "ui/qt_text.h"

namespace ui {

namespace {

// The light and the dark variant of each tone.
const QColor kValueOnLight(0, 0, 255);
const QColor kValueOnDark(138, 180, 248);
const QColor kSetOnLight(0, 112, 0);
const QColor kSetOnDark(102, 221, 102);

// The relative luminance of sRGB colours, and their contrast ratio, from 1 to 21.
double Luminance(const QColor& colour) {
  // Undoes the sRGB gamma of a channel between 0 and 1, since the weighted sum below holds for
  // linear light.
  auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The larger luminance goes on top, so the argument order does not matter. The 0.05 keeps the
  // divisor above zero: white on black gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void ShowOnLabel(QLabel* label, const QString& text, LabelTone tone) {
  // A caller may pass no label; the state still changes.
  if (label == nullptr) return;
  label->setText(text);
  SetLabelTone(label, tone);
  // The labels size themselves to their text.
  label->adjustSize();
}

}  // namespace

QColor ToneColour(LabelTone tone, const QColor& background) {
  const QColor& light = tone == LabelTone::kValue ? kValueOnLight : kSetOnLight;
  const QColor& dark = tone == LabelTone::kValue ? kValueOnDark : kSetOnDark;
  // On white the plain blue reaches about 8.6 against 2.1 for its light variant; on black it is
  // about 2.4 against 10. A tie goes to the first.
  return Contrast(light, background) >= Contrast(dark, background) ? light : dark;
}

void SetLabelTone(QLabel* label, LabelTone tone, const QColor* background) {
  QPalette palette = label->palette();
  palette.setColor(
      QPalette::WindowText,
      ToneColour(tone, background != nullptr ? *background : palette.color(QPalette::Window)));
  label->setPalette(palette);
}

void DefineDocumentSet(QWidget* owner, pipeline::AppState& state, platform::Clock& clock,
                       QLabel* lblDocSet, QLabel* lblDocSetDesc) {
  bool ok = false;
  QString name;
  QString description;
  {
    // DropDocumentSet keeps the old description in the state, so an inactive set opens the dialog
    // with empty texts instead.
    DocumentSetDialog dialog(owner, Q(state.doc_set_active ? state.doc_set_name : std::string()),
                             Q(state.doc_set_active ? state.doc_set_desc : std::string()),
                             state.doc_set_active);
    // The return value says nothing here, because the dialog's buttons hide it without accepting
    // or rejecting; `ok` carries the outcome.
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
  ShowOnLabel(lblDocSet, QStringLiteral("[") + Q(name) + QStringLiteral("]"), LabelTone::kSet);
  ShowOnLabel(lblDocSetDesc, QStringLiteral("[") + Q(description) + QStringLiteral("]"),
              LabelTone::kSet);
  // Taken from the clock on each definition, so confirming an existing set again stamps it anew.
  state.doc_set_id = pipeline::DocumentSetId(clock.Now());
}

void DropDocumentSet(pipeline::AppState& state, QLabel* lblDocSet, QLabel* lblDocSetDesc) {
  state.doc_set_active = false;
  state.doc_set_name.clear();
  ShowOnLabel(lblDocSet, Q(kNoDocumentSetText), LabelTone::kValue);
  ShowOnLabel(lblDocSetDesc, Q(kNoDocumentSetText), LabelTone::kValue);
}

}  // namespace ui
