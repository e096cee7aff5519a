#pragma once

// Twips (1/1440 inch), the unit in which the windows are laid out and their placement is kept, as
// pixels at a screen's logical DPI: 15 twips a pixel at 96 dpi. This is the program's one
// conversion; dialog_layout.h applies it to a widget's screen.

#include <cmath>
#include <optional>

namespace window_model {

inline constexpr double kTwipsPerInch = 1440.0;

// `twips` as whole pixels at `dpi`, rounded to the nearest pixel (halves away from zero); nothing
// for a value that no screen could hold (not finite, or beyond ten million pixels).
inline std::optional<int> TwipsToPixels(double twips, double dpi) {
  const double pixels = std::round(twips * dpi / kTwipsPerInch);
  if (!std::isfinite(pixels) || std::abs(pixels) > 1e7) return std::nullopt;
  return static_cast<int>(pixels);
}

// `pixels` at `dpi` as twips, unrounded.
inline double PixelsToTwips(int pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

}  // namespace window_model
