#pragma once

// Placement helpers for the secondary windows: their layouts are given in twips (1/1440 inch) and
// become pixels at the logical DPI of the screen (15 twips a pixel at 96 dpi).

class QWidget;

namespace ui {

// Horizontal and vertical twips as pixels for `widget`'s screen, rounded to the nearest pixel.
int TwipsToPixelsX(int twips, const QWidget* widget);
int TwipsToPixelsY(int twips, const QWidget* widget);

// Moves and sizes `child` to a rectangle given in twips of its parent's client area.
void PlaceInTwips(QWidget* child, int left, int top, int width, int height);
// Moves `child` to a position in twips; it keeps the size it gave itself (labels fitted to text).
void MoveInTwips(QWidget* child, int left, int top);
// Fixes the client area of `window` to a size in twips.
void FixClientSizeInTwips(QWidget* window, int width, int height);

// Makes the program's pictures available (":/toolbar/...", ":/dialogs/..."); safe to call often.
void LoadPictures();

}  // namespace ui
