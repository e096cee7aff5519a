#include "ui/dialog_layout.h"

#include <QWidget>
#include <cmath>

// The pictures live in a static library: register them explicitly, since nothing else would keep
// their resource object linked in.
static void InitPictures() { Q_INIT_RESOURCE(resources); }

namespace ui {

namespace {

constexpr double kTwipsPerInch = 1440.0;

int ToPixels(int twips, int dpi) {
  return static_cast<int>(std::lround(twips * static_cast<double>(dpi) / kTwipsPerInch));
}

}  // namespace

int TwipsToPixelsX(int twips, const QWidget* widget) {
  return ToPixels(twips, widget->logicalDpiX());
}

int TwipsToPixelsY(int twips, const QWidget* widget) {
  return ToPixels(twips, widget->logicalDpiY());
}

void PlaceInTwips(QWidget* child, int left, int top, int width, int height) {
  child->setGeometry(TwipsToPixelsX(left, child), TwipsToPixelsY(top, child),
                     TwipsToPixelsX(width, child), TwipsToPixelsY(height, child));
}

void MoveInTwips(QWidget* child, int left, int top) {
  child->adjustSize();
  child->move(TwipsToPixelsX(left, child), TwipsToPixelsY(top, child));
}

void LoadPictures() {
  static const bool loaded = [] {
    InitPictures();
    return true;
  }();
  (void)loaded;
}

void FixClientSizeInTwips(QWidget* window, int width, int height) {
  window->setFixedSize(TwipsToPixelsX(width, window), TwipsToPixelsY(height, window));
}

}  // namespace ui
