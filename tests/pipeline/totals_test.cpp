/*
 * Checks the running totals of original and registered sizes kept in AppState, and the label texts
 * that follow from them. LabelsView takes the window's place and records the texts in order, so a
 * test compares the whole sequence of updates and not just the last one.
 */
#include "pipeline/totals.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/support/matchers.h"

namespace pipeline {
namespace {

using test_support::IsOk;
using test_support::StatusIs;

class LabelsView : public DocumentListView {
 public:
  // Cell updates are dropped, since these tests look at the two totals only.
  void SetRegisteredSizeCell(std::size_t, const std::string&) override {}
  void ShowOriginalTotal(const std::string& text) override { original.push_back(text); }
  void ShowRegisteredTotal(const std::string& text) override { registered.push_back(text); }
  std::vector<std::string> original;
  std::vector<std::string> registered;
};

TEST(TotalsTest, KeepTheSumsAndShowThemInTheWindow) {
  LabelsView view;
  AppState state;
  state.list_view = &view;
  ASSERT_THAT(AddOriginalSize(state, 100), IsOk());
  ASSERT_THAT(AddRegisteredSize(state, 40), IsOk());
  ASSERT_THAT(AddOriginalSize(state, 50),
              IsOk());  // a change of the list clears the registered total
  EXPECT_EQ(state.total_original_size, 150);
  EXPECT_EQ(state.total_registered_size, 0);
  ASSERT_THAT(SubtractOriginalSize(state, 400), IsOk());
  EXPECT_EQ(state.total_original_size, 0);  // never below 0
  EXPECT_EQ(view.original, (std::vector<std::string>{"100 Bytes", "150 Bytes", "0 Bytes"}));
  // Each of the three changes to the original total resets this label to "? Bytes"; only the 40
  // registered in between shows a number.
  EXPECT_EQ(view.registered,
            (std::vector<std::string>{"? Bytes", "40 Bytes", "? Bytes", "? Bytes"}));
}

TEST(TotalsTest, ATotalBeyond32BitsIsRefusedAndKept) {
  AppState state;
  // 2147483646 + 2 is one past the largest 32-bit value; the registered total below starts at the
  // limit itself, where even 1 is too much.
  state.total_original_size = std::numeric_limits<std::int32_t>::max() - 1;
  EXPECT_THAT(AddOriginalSize(state, 2), StatusIs(base::StatusCode::kInvalidInput));
  EXPECT_EQ(state.total_original_size, std::numeric_limits<std::int32_t>::max() - 1);
  state.total_registered_size = std::numeric_limits<std::int32_t>::max();
  EXPECT_FALSE(AddRegisteredSize(state, 1).ok());
  EXPECT_EQ(state.total_registered_size, std::numeric_limits<std::int32_t>::max());
}

TEST(TotalsTest, TheBatchModesTouchNoWindow) {
  LabelsView view;
  AppState state;
  state.mode = RunMode::kListFile;
  // With a view present, the empty lists below show that the mode alone kept the labels untouched.
  state.list_view = &view;
  ASSERT_THAT(AddOriginalSize(state, 10), IsOk());
  ASSERT_THAT(AddRegisteredSize(state, 5), IsOk());
  EXPECT_EQ(state.total_registered_size, 5);
  EXPECT_TRUE(view.original.empty());
  EXPECT_TRUE(view.registered.empty());
}

}  // namespace
}  // namespace pipeline
