#include "ui/window_geometry.h"

#include <QEvent>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "settings/window_memory.h"
#include "ui/dialog_layout.h"
#include "ui/twips.h"

namespace ui {

namespace {

// How long after the first show a stored outer size waits for the window manager's frame, and
// how often it looks.
constexpr qint64 kPendingOuterSizeMs = 2000;
constexpr int kPendingOuterSizePollMs = 50;

// Designed sizes, in twips.
constexpr double kClientWidth = 7815;
constexpr double kClientHeight = 5880;
constexpr double kMinimumOuter = 5000;

// The section of the document list's column widths.
std::string DocumentListSection() {
  return settings::ListViewSection(std::string(settings::kMainWindowSection),
                                   std::string(settings::kDocumentListName), true);
}

std::vector<double> ColumnWidthsInTwips(const QTreeWidget& list, const QWidget& window) {
  std::vector<double> widths;
  widths.reserve(static_cast<std::size_t>(list.columnCount()));
  for (int column = 0; column < list.columnCount(); ++column) {
    widths.push_back(PixelsToTwipsX(list.columnWidth(column), &window));
  }
  return widths;
}

}  // namespace

WindowGeometry::WindowGeometry(QWidget& window, platform::SettingsStore& store)
    : window_(window), store_(store) {}

void WindowGeometry::ApplyDesignedSize() {
  // The resize rule keeps the outer size at least 5000 twips each way.
  window_.resize(TwipsToPixelsX(kClientWidth, &window_), TwipsToPixelsY(kClientHeight, &window_));
  window_.setMinimumSize(TwipsToPixelsX(kMinimumOuter, &window_),
                         TwipsToPixelsY(kMinimumOuter, &window_));
}

void WindowGeometry::Restore(QTreeWidget& list) {
  const QRect outer = window_.frameGeometry();
  const QSize frame_extra = outer.size() - window_.size();
  settings::WindowPlacement placement{
      PixelsToTwipsX(outer.x(), &window_), PixelsToTwipsY(outer.y(), &window_),
      PixelsToTwipsX(outer.width(), &window_), PixelsToTwipsY(outer.height(), &window_)};
  settings::RestoreWindowPlacement(store_, std::string(settings::kMainWindowSection), placement);
  const auto left = TwipsToPixels(placement.left, window_.logicalDpiX());
  const auto top = TwipsToPixels(placement.top, window_.logicalDpiY());
  const auto width = TwipsToPixels(placement.width, window_.logicalDpiX());
  const auto height = TwipsToPixels(placement.height, window_.logicalDpiY());
  window_.move(left.value_or(outer.x()), top.value_or(outer.y()));
  window_.resize(width && *width > 0 ? *width - frame_extra.width() : window_.width(),
                 height && *height > 0 ? *height - frame_extra.height() : window_.height());
  // Before the first show the window manager's frame is not known yet (frame and client
  // rectangles agree), so the stored outer size went to the client area. Keep it until the
  // frame is known and take the frame off then, for each bound that came from the store.
  pending_outer_.reset();
  if (frame_extra.isNull()) {
    const QSize restored(width && *width > 0 && *width != outer.width() ? *width : 0,
                         height && *height > 0 && *height != outer.height() ? *height : 0);
    if (!restored.isNull()) pending_outer_ = PendingOuterSize{restored, window_.size()};
  }

  std::vector<double> widths = ColumnWidthsInTwips(list, window_);
  settings::RestoreColumnWidths(store_, DocumentListSection(), widths);
  for (int column = 0; column < list.columnCount(); ++column) {
    const auto pixels =
        TwipsToPixels(widths[static_cast<std::size_t>(column)], window_.logicalDpiX());
    if (pixels && *pixels >= 0) list.setColumnWidth(column, *pixels);
  }
}

void WindowGeometry::Save(const QTreeWidget& list) {
  // Each step is tried whatever the one before did.
  (void)settings::SaveColumnWidths(store_, DocumentListSection(),
                                   ColumnWidthsInTwips(list, window_));

  const QRect outer = window_.frameGeometry();
  QSize outer_size = outer.size();
  // Closed before the frame was taken off: the stored size still holds.
  if (pending_outer_ && window_.size() == pending_outer_->client) {
    if (pending_outer_->outer.width() > 0) outer_size.setWidth(pending_outer_->outer.width());
    if (pending_outer_->outer.height() > 0) outer_size.setHeight(pending_outer_->outer.height());
  }
  (void)settings::SaveWindowPlacement(
      store_, std::string(settings::kMainWindowSection),
      {PixelsToTwipsX(outer.x(), &window_), PixelsToTwipsY(outer.y(), &window_),
       PixelsToTwipsX(outer_size.width(), &window_), PixelsToTwipsY(outer_size.height(), &window_)},
      window_.isMinimized());
}

void WindowGeometry::HandleEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // The frame is learnt from the window manager some time after the window is mapped.
      if (pending_outer_ && pending_timer_ == 0) {
        pending_since_.start();
        pending_timer_ = window_.startTimer(kPendingOuterSizePollMs);
      }
      [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
      if (pending_outer_) ApplyPendingOuterSize();
      KeepMinimumOuterSize();
      break;
    case QEvent::Timer:
      if (static_cast<QTimerEvent*>(event)->timerId() == pending_timer_ && pending_timer_ != 0) {
        ApplyPendingOuterSize();
      }
      break;
    default:
      break;
  }
}

void WindowGeometry::ApplyPendingOuterSize() {
  auto forget = [this] {
    pending_outer_.reset();
    if (pending_timer_ != 0) window_.killTimer(pending_timer_);
    pending_timer_ = 0;
  };
  if (!pending_outer_) return forget();
  // Resized by the user or the window manager meanwhile: their size wins.
  if (window_.size() != pending_outer_->client) return forget();
  const QSize frame = window_.frameGeometry().size() - window_.size();
  if (!frame.isNull()) {
    const QSize outer = pending_outer_->outer;
    forget();
    window_.resize(outer.width() > 0 ? outer.width() - frame.width() : window_.width(),
                   outer.height() > 0 ? outer.height() - frame.height() : window_.height());
    return;
  }
  // No frame in sight (no window manager, or one without frames): leave the size alone.
  if (pending_since_.isValid() && pending_since_.hasExpired(kPendingOuterSizeMs)) forget();
}

void WindowGeometry::KeepMinimumOuterSize() {
  // The least outer size is 5000 twips each way; Qt's minimum counts the client area only, so
  // the window manager's frame comes off it once the frame is known.
  const QSize frame = window_.frameGeometry().size() - window_.size();
  const QSize minimum(std::max(0, TwipsToPixelsX(kMinimumOuter, &window_) - frame.width()),
                      std::max(0, TwipsToPixelsY(kMinimumOuter, &window_) - frame.height()));
  if (window_.minimumSize() != minimum) window_.setMinimumSize(minimum);
}

}  // namespace ui
