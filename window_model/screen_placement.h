#pragma once

// Where the main window may stand: a stored placement from a larger monitor, another screen
// layout or another scale factor may leave the window where its title bar cannot be reached, or
// larger than any screen. Plain rectangles in the window system's pixels.

#include <vector>

namespace window_model {

struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// How much of the title bar must lie on a screen for the user to take hold of it, in pixels.
inline constexpr int kTitleBarHeight = 24;
inline constexpr int kTitleBarGrip = 40;

// The outer bounds the window takes for `stored` on screens whose free areas are `areas`:
// `stored` itself when its title bar (its top kTitleBarHeight pixels) can be reached on an area
// (kTitleBarGrip pixels of it, or its whole width when narrower) and it fits that area, so that a
// kept placement never creeps. Otherwise it is made no larger than the area whose title bar is
// reachable (or, when there is none, the area nearest to it) and moved the least way into that
// area, wholly visible. No areas: `stored`.
PixelRect KeepOnScreens(const PixelRect& stored, const std::vector<PixelRect>& areas);

}  // namespace window_model
