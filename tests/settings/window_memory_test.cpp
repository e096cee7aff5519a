/*
 * Checks how window bounds, the maximised state and column widths are turned into settings text
 * and back. Saving formats each number with SingleText and writes it under a section and key;
 * restoring parses it and changes the caller's variable only if the text is a number. Callers
 * therefore fill in defaults before they restore. The in-memory store records writes in order, so
 * the tests pin the keys and their sequence as well as the values.
 */
#include "settings/window_memory.h"

#include <gtest/gtest.h>

#include <string_view>

#include "tests/support/fakes.h"

namespace settings {
namespace {

using Written = test_support::MemSettingsStore::Written;

TEST(SingleTextTest, WritesSinglePrecisionDecimalText) {
  struct Case {
    double value;
    const char* text;
  };
  // Seven significant digits are kept: a third becomes 0.3333333, and 123456789 is rounded to
  // 1.234568E+08. Negative zero loses its sign.
  const Case cases[] = {
      {1665, "1665"},       {0, "0"},           {-0.0, "0"},
      {-2400, "-2400"},     {1234.5, "1234.5"}, {1.0 / 3.0, "0.3333333"},
      {7815.25, "7815.25"}, {0.1, "0.1"},       {123456789, "1.234568E+08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SingleText(c.value), c.text);
    // Only parsing is checked, not equality, because rounding to seven digits changes some of the
    // values.
    ASSERT_TRUE(ParseNumber(SingleText(c.value)).has_value());
  }
}

TEST(ParseNumberTest, AcceptsNumbersOnly) {
  EXPECT_EQ(ParseNumber("1665"), 1665);
  EXPECT_EQ(ParseNumber(" -30 "), -30);
  EXPECT_EQ(ParseNumber("+12.5"), 12.5);
  EXPECT_EQ(ParseNumber("1.234568E+08"), 1.234568e8);
  // The whole text must be a finite number: 12abc has a tail, a comma is no decimal point, and
  // 1e999 is beyond the range of a double. Blanks around a number are accepted, but blanks alone
  // are not a number.
  for (const char* bad : {"", " ", "abc", "12abc", "1,5", "nan", "inf", "1e999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseNumber(bad).has_value());
  }
}

TEST(WindowPlacementTest, SavesFourBoundsInOrderAndRestoresThem) {
  test_support::MemSettingsStore store;
  // The negative left edge is stored and restored as it is, not moved to zero.
  ASSERT_TRUE(SaveWindowPlacement(store, "frmMain", {-1500, 300, 7935.5, 6690}, false).ok());
  const std::vector<Written> expected = {{"frmMain", "Left", "-1500"},
                                         {"frmMain", "Top", "300"},
                                         {"frmMain", "Width", "7935.5"},
                                         {"frmMain", "Height", "6690"}};
  EXPECT_EQ(store.writes(), expected);

  // Each starting value differs from the saved one, so a bound that was not restored would show.
  WindowPlacement restored{1, 2, 3, 4};
  RestoreWindowPlacement(store, "frmMain", restored);
  EXPECT_EQ(restored.left, -1500);
  EXPECT_EQ(restored.top, 300);
  EXPECT_EQ(restored.width, 7935.5);
  EXPECT_EQ(restored.height, 6690);
}

TEST(WindowPlacementTest, MinimisedWindowSavesNothing) {
  test_support::MemSettingsStore store;
  // Put prepares the store without being recorded as a write, so the list of writes checked below
  // can still be empty.
  store.Put("frmMain", "Left", "100");
  ASSERT_TRUE(SaveWindowPlacement(store, "frmMain", {1, 2, 3, 4}, true).ok());
  EXPECT_TRUE(store.writes().empty());
  EXPECT_EQ(store.Get("frmMain", "Left"), "100");
}

TEST(WindowPlacementTest, UnparsableOrMissingBoundKeepsItsValue) {
  test_support::MemSettingsStore store;
  store.Put("frmMain", "Left", "120");
  store.Put("frmMain", "Width", "abc");
  store.Put("frmMain", "Height", "5000");
  // Each bound is restored by itself: Left and Height change, while the missing Top and the
  // unreadable Width keep 20 and 40's neighbour 30.
  WindowPlacement placement{10, 20, 30, 40};
  RestoreWindowPlacement(store, "frmMain", placement);
  EXPECT_EQ(placement.left, 120);
  EXPECT_EQ(placement.top, 20);  // missing
  EXPECT_EQ(placement.width, 30);
  EXPECT_EQ(placement.height, 5000);
}

TEST(WindowPlacementTest, FailedWriteStopsTheSave) {
  test_support::MemSettingsStore store;
  store.FailWrites(true);
  EXPECT_FALSE(SaveWindowPlacement(store, "frmMain", {1, 2, 3, 4}, false).ok());
  // The bound allows for a store that records the failed attempt and for one that does not. A
  // second entry would mean that the save went on after the error.
  EXPECT_LE(store.writes().size(), 1u);
}

TEST(WindowPlacementTest, MaximisedStateAndNormalBoundsInTheirOwnKeys) {
  test_support::MemSettingsStore store;
  // The Normal keys are separate from Left, Top, Width and Height, so saving this state does not
  // overwrite a placement stored in the same section.
  ASSERT_TRUE(SaveWindowState(store, "frmMain", {true, {1500, 900, 9000, 7200}}, false).ok());
  const std::vector<Written> expected = {{"frmMain", "Maximized", "True"},
                                         {"frmMain", "NormalLeft", "1500"},
                                         {"frmMain", "NormalTop", "900"},
                                         {"frmMain", "NormalWidth", "9000"},
                                         {"frmMain", "NormalHeight", "7200"}};
  EXPECT_EQ(store.writes(), expected);
  WindowState restored{false, {1, 2, 3, 4}};
  RestoreWindowState(store, "frmMain", restored);
  EXPECT_TRUE(restored.maximised);
  EXPECT_EQ(restored.normal.left, 1500);
  EXPECT_EQ(restored.normal.height, 7200);

  // Minimised: nothing; another text than "true" in any case: not maximised.
  test_support::MemSettingsStore other;
  // The last argument says that the window is minimised, which outweighs the maximised state: not
  // even that flag is written.
  ASSERT_TRUE(SaveWindowState(other, "frmMain", {true, {}}, true).ok());
  EXPECT_TRUE(other.writes().empty());
  for (const char* text : {"TRUE", "false", "1", ""}) {
    SCOPED_TRACE(text);
    other.Put("frmMain", "Maximized", text);
    // The state starts as maximised for each text but the empty one, so "false" and "1" must
    // actively clear it. Setting it from false was shown by the first restore above.
    WindowState state{!std::string_view(text).empty(), {5, 6, 7, 8}};
    RestoreWindowState(other, "frmMain", state);
    EXPECT_EQ(state.maximised, std::string_view(text) == "TRUE");
    EXPECT_EQ(state.normal.left, 5);  // not stored: kept
  }
}

TEST(ColumnWidthsTest, SavesEveryColumnAndRestoresEachOnItsOwn) {
  // The flag chooses whether the form's name is put before the list's name.
  const std::string section = ListViewSection("frmMain", "lvDocList", true);
  EXPECT_EQ(section, "frmMain.lvDocList");
  EXPECT_EQ(ListViewSection("frmMain", "lvDocList", false), "lvDocList");

  test_support::MemSettingsStore store;
  ASSERT_TRUE(SaveColumnWidths(store, section, {1440, 2880.5, 1500}).ok());
  // Keys count from 1 while the vector counts from 0, so widths[0] belongs to ColumnWidth-1.
  const std::vector<Written> expected = {{section, "ColumnWidth-1", "1440"},
                                         {section, "ColumnWidth-2", "2880.5"},
                                         {section, "ColumnWidth-3", "1500"}};
  EXPECT_EQ(store.writes(), expected);

  // Spoils the second width and adds one for a sixth column, which a list of five does not have.
  store.Put(section, "ColumnWidth-2", "wide");
  store.Put(section, "ColumnWidth-6", "999");
  std::vector<double> widths = {1, 2, 3, 4, 5};
  RestoreColumnWidths(store, section, widths);
  // Columns 1 and 3 take their stored widths. Column 2 has unreadable text and columns 4 and 5
  // have none, so they keep their values, and the stored sixth width does not lengthen the vector.
  EXPECT_EQ(widths, (std::vector<double>{1440, 2, 1500, 4, 5}));

  std::vector<double> none;
  // The vector's size decides how many widths are read, so an empty one stays empty although the
  // store holds some.
  RestoreColumnWidths(store, section, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace settings
