#pragma once

// The document set of the interactive program: defining it through DocumentSetDialog, dropping it,
// and how the main window's two set labels show it. The set itself lives in AppState.

#include <string>
#include <string_view>

class QColor;
class QLabel;
class QWidget;

namespace pipeline {
struct AppState;
}
namespace platform {
class Clock;
}  // namespace platform

namespace ui {

// What both set labels show while no set is defined.
inline constexpr std::string_view kNoDocumentSetText = "[문서 묶음 사용하지 않음]";

// Asks for a name and a description in DocumentSetDialog (modal, owned by `owner`), which opens
// with the current set. Confirmed with a name that is not empty: the set becomes active with that
// name and description (both as typed), its id is the current timestamp followed by "999", and the
// labels show "[name]" and "[description]" in green. Confirmed with an empty name (which the
// dialog has asked about when a set was defined): the set is dropped. Not confirmed (취소, Escape,
// title-bar close): the set stays as it was.
void DefineDocumentSet(QWidget* owner, pipeline::AppState& state, platform::Clock& clock,
                       QLabel* lblDocSet, QLabel* lblDocSetDesc);

// The set `name` with `description` from now on, as a confirmed definition makes it: active, its
// id the current timestamp followed by "999", the labels "[name]" and "[description]" in green.
void ShowDefinedDocumentSet(pipeline::AppState& state, platform::Clock& clock,
                            const std::string& name, const std::string& description,
                            QLabel* lblDocSet, QLabel* lblDocSetDesc);

// No set from now on: DocSetActive false and DocSetName empty; both labels show
// kNoDocumentSetText in blue, as at start-up. DocSetDesc and DocSetId keep their values.
void DropDocumentSet(pipeline::AppState& state, QLabel* lblDocSet, QLabel* lblDocSetDesc);

// What a coloured label of the information frame shows: a value (the size totals, no set) or a
// defined set.
enum class LabelTone { kValue, kSet };
// The text colour of `tone` that reads best on `background`: the designed blue (0, 0, 255) or a
// dark green on a light window, light variants of both on a dark one.
QColor ToneColour(LabelTone tone, const QColor& background);
// Colours the label's text (its palette's WindowText) in `tone`, for the window colour of its
// palette, or for `background` when given (a palette that is still on its way to the label).
void SetLabelTone(QLabel* label, LabelTone tone, const QColor* background = nullptr);

}  // namespace ui
