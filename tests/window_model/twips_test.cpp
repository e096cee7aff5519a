/*
 * Checks the conversion between twips, 1440 to the inch, and pixels at a given dpi. Going to
 * pixels rounds and can yield no value; going to twips keeps fractions, which lets whole pixels
 * survive a round trip.
 */
#include "window_model/twips.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace window_model {
namespace {

TEST(TwipsTest, TwipsBecomeWholePixelsAtTheScreensDpi) {
  struct Case {
    double twips;
    double dpi;
    std::optional<int> pixels;
  };
  // Pixels are twips * dpi / 1440: 5000 at 96 gives 333.3, so 333. Halves round away from zero, so
  // 7.5 gives 1 and -7.5 gives -1. 1.5e8 gives 10000000, the largest result accepted here; 15
  // twips more give no value.
  const Case cases[] = {
      {1440, 96, 96},
      {15, 96, 1},
      {7815, 96, 521},
      {5880, 96, 392},
      {5000, 96, 333},
      {50, 96, 3},
      {7815, 120, 651},
      {5000, 144, 500},
      {7.5, 96, 1},
      {7.49, 96, 0},
      {-7.5, 96, -1},
      {-1500, 96, -100},
      {0, 96, 0},
      {1.5e8, 96, 10000000},
      {1.5e8 + 15, 96, {}},
      {-1.6e8, 96, {}},
      {std::numeric_limits<double>::infinity(), 96, {}},
      {std::numeric_limits<double>::quiet_NaN(), 96, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.twips << " twips at " << c.dpi << " dpi");
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels);
  }
}

TEST(TwipsTest, PixelsBecomeTwipsUnrounded) {
  EXPECT_EQ(PixelsToTwips(600, 96), 9000);
  EXPECT_EQ(PixelsToTwips(-100, 96), -1500);
  EXPECT_EQ(PixelsToTwips(1, 96), 15);
  EXPECT_DOUBLE_EQ(PixelsToTwips(1, 120), 12);
  EXPECT_DOUBLE_EQ(PixelsToTwips(100, 144), 1000);
  // Whole pixels go there and back unchanged.
  for (const double dpi : {96.0, 110.0, 120.0, 144.0}) {
    // At 110 dpi a pixel is about 13.09 twips, so this also covers fractional values.
    for (int pixels = -50; pixels <= 2000; pixels += 7) {
      EXPECT_EQ(TwipsToPixels(PixelsToTwips(pixels, dpi), dpi), pixels) << dpi << " " << pixels;
    }
  }
}

}  // namespace
}  // namespace window_model
