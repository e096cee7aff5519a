/*
 * Checks the running original and registered totals and the label texts they produce. A recording
 * view stands in for the window, so the tests see each update in order and not just the last one.
 * Changing the original total resets the registered one, so the order of the calls matters in
 * every test here.
 */
#include "window_model/size_totals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/matchers.h"

namespace window_model {
namespace {

using test_support::IsOk;
using test_support::StatusIs;

// The window's two total labels.
class LabelsView : public TotalsLabels {
 public:
  // Appends instead of replacing, so that a missing or an extra update shows up in the comparison.
  void ShowOriginalTotal(const std::string& text) override { original.push_back(text); }
  void ShowRegisteredTotal(const std::string& text) override { registered.push_back(text); }
  std::vector<std::string> original;
  std::vector<std::string> registered;
};

TEST(SizeTotalsTest, KeepTheSumsAndShowThemInTheWindow) {
  LabelsView view;
  SizeTotals totals(&view);
  ASSERT_THAT(totals.AddOriginal(100), IsOk());
  ASSERT_THAT(totals.AddRegistered(40), IsOk());
  ASSERT_THAT(totals.AddOriginal(50), IsOk());  // a change of the list clears the registered total
  EXPECT_EQ(totals.original(), 150);
  EXPECT_EQ(totals.registered(), 0);
  ASSERT_THAT(totals.SubtractOriginal(400), IsOk());
  EXPECT_EQ(totals.original(), 0);  // never below 0
  EXPECT_EQ(view.original, (std::vector<std::string>{"100 Bytes", "150 Bytes", "0 Bytes"}));
  // The three changes of the original total each put "? Bytes" here, though the kept number is 0;
  // only the 40 added between them shows as a number.
  EXPECT_EQ(view.registered,
            (std::vector<std::string>{"? Bytes", "40 Bytes", "? Bytes", "? Bytes"}));
}

TEST(SizeTotalsTest, ATotalBeyond32BitsIsRefusedAndKept) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  LabelsView view;
  SizeTotals totals(&view);
  // One below the limit, so adding 2 would pass it by one; the refused call must leave the old
  // total.
  ASSERT_THAT(totals.AddOriginal(kMax - 1), IsOk());
  EXPECT_THAT(totals.AddOriginal(2), StatusIs(base::StatusCode::kInvalidInput));
  EXPECT_EQ(totals.original(), kMax - 1);
  ASSERT_THAT(totals.AddRegistered(kMax), IsOk());
  EXPECT_FALSE(totals.AddRegistered(1).ok());
  EXPECT_EQ(totals.registered(), kMax);
  EXPECT_EQ(view.registered.back(), "2147483647 Bytes");  // the last total that fitted
}

TEST(SizeTotalsTest, WithoutLabelsTheTotalsAreOnlyKept) {
  SizeTotals totals;
  // The original total goes first, since adding to it afterwards would clear the registered one.
  ASSERT_THAT(totals.AddOriginal(10), IsOk());
  ASSERT_THAT(totals.AddRegistered(5), IsOk());
  EXPECT_EQ(totals.original(), 10);
  EXPECT_EQ(totals.registered(), 5);
}

}  // namespace
}  // namespace window_model
