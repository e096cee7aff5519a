#include "ui/window_geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "settings/window_memory.h"
#include "ui/dialog_layout.h"
#include "window_model/screen_placement.h"
#include "window_model/twips.h"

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

// The shown window as the window system has it now; QWidget's own frame geometry keeps the frame
// it learnt last, which may be from before the window manager framed the window. A hidden
// window's is QWidget's, which its native window takes only when it is shown.
const QWindow* ShownHandle(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle != nullptr && window.isVisible() ? handle : nullptr;
}

QRect OuterRect(const QWidget& window) {
  const QWindow* handle = ShownHandle(window);
  return handle != nullptr ? handle->frameGeometry() : window.frameGeometry();
}

// What the window manager's frame adds to the client area; nothing while it is not known.
QSize FrameExtra(const QWidget& window) {
  const QWindow* handle = ShownHandle(window);
  if (handle == nullptr) return window.frameGeometry().size() - window.size();
  return handle->frameGeometry().size() - handle->geometry().size();
}

// The free areas of the screens, the primary one first.
std::vector<window_model::PixelRect> ScreenAreas() {
  std::vector<window_model::PixelRect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary != nullptr) {
    const QRect area = primary->availableGeometry();
    areas.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen == primary) continue;
    const QRect area = screen->availableGeometry();
    areas.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  return areas;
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
  const QRect outer = OuterRect(window_);
  const QSize frame_extra = FrameExtra(window_);
  settings::WindowPlacement placement{
      PixelsToTwipsX(outer.x(), &window_), PixelsToTwipsY(outer.y(), &window_),
      PixelsToTwipsX(outer.width(), &window_), PixelsToTwipsY(outer.height(), &window_)};
  settings::RestoreWindowPlacement(store_, std::string(settings::kMainWindowSection), placement);
  // A window that was maximised opens maximised, over the normal bounds it had under it.
  settings::WindowState window_state{false, placement};
  settings::RestoreWindowState(store_, std::string(settings::kMainWindowSection), window_state);
  if (window_state.maximised) placement = window_state.normal;
  std::optional<int> left = window_model::TwipsToPixels(placement.left, window_.logicalDpiX());
  std::optional<int> top = window_model::TwipsToPixels(placement.top, window_.logicalDpiY());
  std::optional<int> width = window_model::TwipsToPixels(placement.width, window_.logicalDpiX());
  std::optional<int> height = window_model::TwipsToPixels(placement.height, window_.logicalDpiY());
  // Bounds from a larger monitor or another scale factor are moved (and made smaller) onto a
  // screen; bounds whose title bar can be reached stay exactly as they are.
  const window_model::PixelRect wanted{left.value_or(outer.x()), top.value_or(outer.y()),
                                       width && *width > 0 ? *width : outer.width(),
                                       height && *height > 0 ? *height : outer.height()};
  const window_model::PixelRect placed = window_model::KeepOnScreens(wanted, ScreenAreas());
  if (placed != wanted) {
    left = placed.left;
    top = placed.top;
    width = placed.width;
    height = placed.height;
  }
  const QPoint position(left.value_or(outer.x()), top.value_or(outer.y()));
  window_.move(position);
  window_.resize(width && *width > 0 ? *width - frame_extra.width() : window_.width(),
                 height && *height > 0 ? *height - frame_extra.height() : window_.height());
  // Before the window manager has framed the window its frame is not known (frame and client
  // rectangles agree), and Qt may place the client area, not the frame, at the stored position:
  // once the window has been shown, and before the frame is known, that is the case whenever
  // something (the splash) made the native window early. So the stored outer bounds are kept
  // until the frame is known, and applied to the frame then, each bound that came from the
  // store.
  pending_outer_.reset();
  if (frame_extra.isNull()) {
    const QSize restored(width && *width > 0 && *width != outer.width() ? *width : 0,
                         height && *height > 0 && *height != outer.height() ? *height : 0);
    std::optional<QPoint> stored_position;
    if (left || top) stored_position = position;
    if (!restored.isNull() || stored_position) {
      pending_outer_ = PendingOuterSize{restored, window_.size(), stored_position};
    }
  }

  normal_outer_.reset();
  if (window_state.maximised) {
    normal_outer_ = window_state.normal;
    window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
  }

  std::vector<double> widths = ColumnWidthsInTwips(list, window_);
  settings::RestoreColumnWidths(store_, DocumentListSection(), widths);
  for (int column = 0; column < list.columnCount(); ++column) {
    const auto pixels = window_model::TwipsToPixels(widths[static_cast<std::size_t>(column)],
                                                    window_.logicalDpiX());
    if (pixels && *pixels >= 0) list.setColumnWidth(column, *pixels);
  }
}

void WindowGeometry::Save(const QTreeWidget& list) {
  // Each step is tried whatever the one before did.
  (void)settings::SaveColumnWidths(store_, DocumentListSection(),
                                   ColumnWidthsInTwips(list, window_));

  const QRect outer = OuterRect(window_);
  QSize outer_size = outer.size();
  QPoint outer_position = outer.topLeft();
  // Closed before the frame was known: the stored bounds still hold.
  if (pending_outer_ && window_.size() == pending_outer_->client) {
    if (pending_outer_->outer.width() > 0) outer_size.setWidth(pending_outer_->outer.width());
    if (pending_outer_->outer.height() > 0) outer_size.setHeight(pending_outer_->outer.height());
    if (pending_outer_->position) outer_position = *pending_outer_->position;
  }
  const settings::WindowPlacement placement{
      PixelsToTwipsX(outer_position.x(), &window_), PixelsToTwipsY(outer_position.y(), &window_),
      PixelsToTwipsX(outer_size.width(), &window_), PixelsToTwipsY(outer_size.height(), &window_)};
  const std::string section(settings::kMainWindowSection);
  if (!settings::SaveWindowPlacement(store_, section, placement, window_.isMinimized()).ok()) {
    return;
  }
  settings::WindowState window_state{window_.isMaximized(), placement};
  if (window_state.maximised) {
    if (normal_outer_) {
      window_state.normal = *normal_outer_;
    } else {
      // Maximised before it was ever framed normal: its normal client area, framed as now.
      const QRect normal = window_.normalGeometry();
      const QMargins margins =
          window_.windowHandle() != nullptr ? window_.windowHandle()->frameMargins() : QMargins();
      const QRect framed = normal.marginsAdded(margins);
      window_state.normal = {
          PixelsToTwipsX(framed.x(), &window_), PixelsToTwipsY(framed.y(), &window_),
          PixelsToTwipsX(framed.width(), &window_), PixelsToTwipsY(framed.height(), &window_)};
    }
  }
  (void)settings::SaveWindowState(store_, section, window_state, window_.isMinimized());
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
      RememberNormalOuter();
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
  const QSize frame = FrameExtra(window_);
  if (!frame.isNull()) {
    const QSize outer = pending_outer_->outer;
    const std::optional<QPoint> position = pending_outer_->position;
    forget();
    window_.resize(outer.width() > 0 ? outer.width() - frame.width() : window_.width(),
                   outer.height() > 0 ? outer.height() - frame.height() : window_.height());
    // With the frame known, the client area goes where the frame at the stored position holds it.
    if (position && OuterRect(window_).topLeft() != *position) {
      QWindow* handle = window_.windowHandle();
      const QMargins margins = handle->frameMargins();
      handle->setPosition(*position + QPoint(margins.left(), margins.top()));
    }
    return;
  }
  // No frame in sight (no window manager, or one without frames): leave the size alone.
  if (pending_since_.isValid() && pending_since_.hasExpired(kPendingOuterSizeMs)) forget();
}

void WindowGeometry::RememberNormalOuter() {
  // Only a normal, shown, framed window whose stored bounds have been applied.
  if (window_.isMaximized() || window_.isMinimized() || window_.isFullScreen()) return;
  if (pending_outer_ || ShownHandle(window_) == nullptr || FrameExtra(window_).isNull()) return;
  const QRect outer = OuterRect(window_);
  normal_outer_ = settings::WindowPlacement{
      PixelsToTwipsX(outer.x(), &window_), PixelsToTwipsY(outer.y(), &window_),
      PixelsToTwipsX(outer.width(), &window_), PixelsToTwipsY(outer.height(), &window_)};
}

void WindowGeometry::KeepMinimumOuterSize() {
  // The least outer size is 5000 twips each way; Qt's minimum counts the client area only, so
  // the window manager's frame comes off it once the frame is known.
  const QSize frame = FrameExtra(window_);
  const QSize minimum(std::max(0, TwipsToPixelsX(kMinimumOuter, &window_) - frame.width()),
                      std::max(0, TwipsToPixelsY(kMinimumOuter, &window_) - frame.height()));
  if (window_.minimumSize() != minimum) window_.setMinimumSize(minimum);
}

}  // namespace ui
