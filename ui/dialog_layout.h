#pragma once

// Placement in twips for the windows: their layouts are given in twips and become pixels at the
// logical DPI of the widget's screen, through the one conversion of ui/twips.h.

class QWidget;

namespace ui {

// Horizontal and vertical twips as pixels for `widget`'s screen, rounded to the nearest pixel; 0
// for a value that no screen could hold.
int TwipsToPixelsX(double twips, const QWidget* widget);
int TwipsToPixelsY(double twips, const QWidget* widget);
// Horizontal and vertical pixels of `widget`'s screen as twips.
double PixelsToTwipsX(int pixels, const QWidget* widget);
double PixelsToTwipsY(int pixels, const QWidget* widget);

// Moves and sizes `child` to a rectangle given in twips of its parent's client area.
void PlaceInTwips(QWidget* child, int left, int top, int width, int height);
// Moves `child` to a position in twips; it keeps the size it gave itself (labels fitted to text).
void MoveInTwips(QWidget* child, int left, int top);
// Fixes the client area of `window` to a size in twips.
void FixClientSizeInTwips(QWidget* window, int width, int height);

// Makes the program's pictures available (":/toolbar/...", ":/dialogs/..."); safe to call often.
void LoadPictures();

}  // namespace ui
