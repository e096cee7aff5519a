#pragma once

// WindowGeometry: the main window's size rules and its memory from one run to the next. It gives
// the window its designed client area, keeps the outer size at least 5000 twips each way, restores
// and saves the placement (moved onto a screen when it would be out of reach), the maximised state
// with the normal bounds under it and the document list's column widths (settings/window_memory.h,
// in twips at the logical DPI), and holds a stored outer size back until the window manager's frame
// is known. The window owns it and hands it its events.

#include <QElapsedTimer>
#include <QPoint>
#include <QSize>
#include <optional>

#include "platform/settings_store.h"
#include "settings/window_memory.h"

class QEvent;
class QTreeWidget;
class QWidget;

namespace ui {

class WindowGeometry {
 public:
  // `window` and `store` outlive this object.
  WindowGeometry(QWidget& window, platform::SettingsStore& store);

  // The designed client area, 7815 x 5880 twips, and the least outer size.
  void ApplyDesignedSize();
  // The stored placement, then the stored column widths of `list`; a value that is missing or is
  // not a number keeps the window's or the column's own.
  void Restore(QTreeWidget& list);
  // The column widths of `list`, then the placement (nothing of it when minimised); each step is
  // tried whatever the one before did.
  void Save(const QTreeWidget& list);
  // Called by the window after its own handling of every event: the show, moves and resizes
  // apply the pending outer size and the least size; the timer polls for the frame.
  void HandleEvent(QEvent* event);

 private:
  void ApplyPendingOuterSize();
  void KeepMinimumOuterSize();
  void RememberNormalOuter();

  QWidget& window_;
  platform::SettingsStore& store_;

  // Stored outer bounds given before the window manager's frame was known: the client area was
  // given them as a first guess, and is made smaller by the frame and moved so that the frame
  // sits at the stored position once the frame shows up.
  struct PendingOuterSize {
    QSize outer;   // the stored outer size, in pixels; 0 for a bound that was not stored
    QSize client;  // the client size set from it; any other size means someone resized since
    std::optional<QPoint> position;  // the stored outer position, when Left or Top was stored
  };
  std::optional<PendingOuterSize> pending_outer_;
  // The outer bounds of the normal window, in twips: the stored ones of a window restored
  // maximised, then the ones it had each time it was last moved or resized while normal and
  // framed. A maximised window's frame is not the one of its normal bounds.
  std::optional<settings::WindowPlacement> normal_outer_;
  QElapsedTimer pending_since_;
  int pending_timer_ = 0;
};

}  // namespace ui
