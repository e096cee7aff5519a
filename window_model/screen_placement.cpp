/*
 * Decides where a stored window rectangle may stand. KeepOnScreens first looks for an area where
 * the title bar can be grabbed, falls back to the nearest area, and only then shrinks and shifts
 * the rectangle; one that is reachable and fits is returned untouched.
 */
#include "window_model/screen_placement.h"

#include <algorithm>
#include <cstdint>

namespace window_model {

namespace {

bool TitleBarReachable(const PixelRect& window, const PixelRect& area) {
  const int title_top = window.top;
  const int title_bottom = window.top + std::min(kTitleBarHeight, window.height);
  // Vertically the whole bar must lie inside the area; horizontally a part is enough.
  if (title_top < area.top || title_bottom > area.top + area.height) return false;
  const int left = std::max(window.left, area.left);
  const int right = std::min(window.left + window.width, area.left + area.width);
  // On an area from 0 to 1920, a window at left 1900 shows 20 pixels, fewer than 40, and is not
  // reachable. Beside the area the difference is negative and fails as well.
  return right - left >= std::min(kTitleBarGrip, window.width);
}

// The distance, squared, from the middle of the window's title bar to the area.
std::int64_t DistanceSquared(const PixelRect& window, const PixelRect& area) {
  // 64 bits, because the squares of far-off coordinates would overflow an int.
  const std::int64_t x = std::int64_t{window.left} + window.width / 2;
  const std::int64_t y = window.top;
  const std::int64_t dx =
      std::max({std::int64_t{area.left} - x, std::int64_t{0}, x - (area.left + area.width)});
  const std::int64_t dy =
      std::max({std::int64_t{area.top} - y, std::int64_t{0}, y - (area.top + area.height)});
  return dx * dx + dy * dy;
}

}  // namespace

PixelRect KeepOnScreens(const PixelRect& stored, const std::vector<PixelRect>& areas) {
  if (areas.empty()) return stored;
  const PixelRect* target = nullptr;
  for (const PixelRect& area : areas) {
    if (TitleBarReachable(stored, area)) {
      target = &area;
      break;
    }
  }
  if (target != nullptr && stored.width <= target->width && stored.height <= target->height) {
    return stored;
  }
  if (target == nullptr) {
    target = &areas.front();
    std::int64_t nearest = DistanceSquared(stored, *target);
    for (const PixelRect& area : areas) {
      const std::int64_t distance = DistanceSquared(stored, area);
      // The strict comparison keeps the earlier area when two are equally near.
      if (distance < nearest) {
        nearest = distance;
        target = &area;
      }
    }
  }
  PixelRect placed = stored;
  placed.width = std::min(stored.width, target->width);
  placed.height = std::min(stored.height, target->height);
  // The size must be cut first: std::clamp needs its lower bound not above its upper one, which
  // holds only once the window fits. With width 800 on an area from 0 to 1920, left 1900 becomes
  // 1120.
  placed.left = std::clamp(stored.left, target->left, target->left + target->width - placed.width);
  placed.top = std::clamp(stored.top, target->top, target->top + target->height - placed.height);
  return placed;
}

}  // namespace window_model
