/*
 * Turns twips into pixels and back at the logical DPI of the widget passed in, and applies the
 * results as widget geometry. Horizontal and vertical lengths go separate ways because the two
 * DPIs may differ. At 96 DPI a pixel is 15 twips, so a width of 5520 becomes 368.
 */
#include "ui/dialog_layout.h"

#include <QWidget>

#include "window_model/twips.h"

// The pictures live in a static library: register them explicitly, since nothing else would keep
// their resource object linked in.
static void InitPictures() { Q_INIT_RESOURCE(resources); }

namespace ui {

int TwipsToPixelsX(double twips, const QWidget* widget) {
  return window_model::TwipsToPixels(twips, widget->logicalDpiX()).value_or(0);
}

int TwipsToPixelsY(double twips, const QWidget* widget) {
  return window_model::TwipsToPixels(twips, widget->logicalDpiY()).value_or(0);
}

double PixelsToTwipsX(int pixels, const QWidget* widget) {
  return window_model::PixelsToTwips(pixels, widget->logicalDpiX());
}

double PixelsToTwipsY(int pixels, const QWidget* widget) {
  return window_model::PixelsToTwips(pixels, widget->logicalDpiY());
}

void PlaceInTwips(QWidget* child, int left, int top, int width, int height) {
  child->setGeometry(TwipsToPixelsX(left, child), TwipsToPixelsY(top, child),
                     TwipsToPixelsX(width, child), TwipsToPixelsY(height, child));
}

void MoveInTwips(QWidget* child, int left, int top) {
  // The fitted size comes from the content the child has now, so its text must be set before this
  // call.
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
