/*
 * Checks that a stored window rectangle stays as it is while enough of its title bar can be
 * reached, and is otherwise moved, and shrunk if need be, onto the nearest screen area. Each case
 * gives the free areas, the stored rectangle and the expected one.
 */
#include "window_model/screen_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace window_model {
namespace {

TEST(ScreenPlacementTest, KeepsAReachablePlacementAndMovesTheRestOntoAScreen) {
  const PixelRect screen{0, 0, 1280, 776};  // a free area under a panel
  const PixelRect right{1280, 0, 1024, 768};
  struct Case {
    const char* name;
    std::vector<PixelRect> areas;
    PixelRect stored;
    PixelRect placed;
  };
  // A moved window lands just inside the edges: 1280 - 600 = 680 and 776 - 480 = 296. At left
  // 1200, 80 pixels of the title bar remain and are enough; at -570 only 30 remain. The second
  // screen ends at 2304, so 2400 becomes 2304 - 600 = 1704. Without screens nothing changes.
  const Case cases[] = {
      {"inside", {screen}, {100, 60, 600, 480}, {100, 60, 600, 480}},
      {"partly off the bottom right, title bar reachable",
       {screen},
       {1200, 600, 600, 480},
       {1200, 600, 600, 480}},
      {"left of 40000 twips: only a corner visible",
       {screen},
       {2666, 943, 600, 480},
       {680, 296, 600, 480}},
      {"title bar above the screen", {screen}, {100, -10, 600, 480}, {100, 0, 600, 480}},
      {"too little of the title bar", {screen}, {-570, 10, 600, 480}, {0, 10, 600, 480}},
      {"larger than the screen", {screen}, {0, 0, 2200, 1524}, {0, 0, 1280, 776}},
      {"on the second screen", {screen, right}, {1500, 100, 600, 480}, {1500, 100, 600, 480}},
      {"beyond the second screen: the nearest",
       {screen, right},
       {2400, 100, 600, 480},
       {1704, 100, 600, 480}},
      {"no screens", {}, {5000, 5000, 10, 10}, {5000, 5000, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelRect placed = KeepOnScreens(c.stored, c.areas);
    EXPECT_EQ(placed.left, c.placed.left);
    EXPECT_EQ(placed.top, c.placed.top);
    EXPECT_EQ(placed.width, c.placed.width);
    EXPECT_EQ(placed.height, c.placed.height);
  }
}

}  // namespace
}  // namespace window_model
