/*
 * Checks the rules that turn paths and settings text into what the document list and its file
 * dialog use, and the way back into the settings. A request is built from the stored folder and
 * filter, and a choice of files is stored again as filter and folder. MemSettingsStore keeps a
 * record of writes, which lets the tests check their order and show that building a request writes
 * nothing.
 */
#include "window_model/document_list_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/matchers.h"

namespace window_model {
namespace {

using test_support::IsOk;
using test_support::StatusIs;
using Written = test_support::MemSettingsStore::Written;

// Only the last extension goes, and a leading dot counts as the start of one, so ".profile" leaves
// an empty title.
TEST(DocumentListRulesTest, TitleComesFromTheFileName) {
  struct Case {
    const char* path;
    bool omit_extension;
    const char* title;
  };
  const Case cases[] = {
      {"/docs/report.txt", true, "report"},
      {"/docs/a.b.txt", true, "a.b"},
      {"/docs/README", true, "README"},
      {"/docs/.profile", true, ""},
      {"/docs/a.b.txt", false, "a.b.txt"},
      {"report.txt", true, "report"},
      {"/docs.d/README", true, "README"},           // a dot in a folder is no extension
      {"/docs/two\nlines.txt", true, "two lines"},  // a title is one line
      {"/docs/tab\tand\rcr", false, "tab and cr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(TitleOfFile(FileNameOfPath(c.path), c.omit_extension), c.title);
  }
}

// A filter index must fit 16 signed bits and may have spaces around it; anything else gives
// nullopt. ParseSize answers 0 for bad text, so its callers cannot tell that from a real 0, and it
// refuses the trailing space in "12 ".
TEST(DocumentListRulesTest, NumbersOfTheSettingsAndTheCells) {
  EXPECT_EQ(ParseFilterIndex("2"), 2);
  EXPECT_EQ(ParseFilterIndex(" 3 "), 3);
  EXPECT_EQ(ParseFilterIndex("-32768"), -32768);
  for (const char* bad : {"", " ", "two", "1.5", "32768", "2x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ParseFilterIndex(bad), std::nullopt);
  }
  EXPECT_EQ(ParseSize("2147483647"), 2147483647);
  EXPECT_EQ(ParseSize(""), 0);
  EXPECT_EQ(ParseSize("12 "), 0);
}

TEST(DocumentListRulesTest, RequestAsTheSettingsRememberIt) {
  test_support::MemSettingsStore store;
  base::Result<FileOpenRequest> request = FileOpenRequestFromSettings(store, "/opt/marvok");
  ASSERT_THAT(request, IsOk());
  EXPECT_EQ(request->folder, "/opt/marvok");
  EXPECT_EQ(request->filter_index, 2);
  EXPECT_EQ(request->filters, (std::vector<std::string>{"모든 파일 (*)", "텍스트 파일 (*.txt)",
                                                        "캡쳐 파일 (*.cap)"}));

  store.Put("Option", "InitDir", "/docs/");
  store.Put("Option", "FilterIndex", "3");
  request = FileOpenRequestFromSettings(store, "/opt/marvok");
  ASSERT_THAT(request, IsOk());
  EXPECT_EQ(request->folder, "/docs/");
  EXPECT_EQ(request->filter_index, 3);

  // Only an absent index falls back to 2; one that is no number is an error that quotes the stored
  // text.
  store.Put("Option", "FilterIndex", "two");
  EXPECT_THAT(FileOpenRequestFromSettings(store, "/opt/marvok"),
              StatusIs(base::StatusCode::kInvalidInput, ::testing::HasSubstr("\"two\"")));
  EXPECT_TRUE(store.writes().empty());
}

TEST(DocumentListRulesTest, RemembersTheFolderOfTheChoice) {
  EXPECT_EQ(FolderOfSelection({"/a.txt", "/b.txt"}), "/");
  EXPECT_EQ(FolderOfSelection({"/docs/a.txt"}), "/docs/");
  EXPECT_EQ(FolderOfSelection({"a.txt"}), "");
  EXPECT_EQ(FolderOfSelection({}), "");
}

// The first path decides the folder, so "/docs/b/" is stored although "/docs/a/" sorts before it.
TEST(DocumentListRulesTest, ChoiceIsRememberedFilterFirst) {
  test_support::MemSettingsStore store;
  ASSERT_THAT(RememberFileChoice(store, {{"/docs/b/one.txt", "/docs/a/two.txt"}, 1}), IsOk());
  const std::vector<Written> expected = {{"Option", "FilterIndex", "1"},
                                         {"Option", "InitDir", "/docs/b/"}};
  EXPECT_EQ(store.writes(), expected);

  test_support::MemSettingsStore failing;
  failing.FailWrites(true);
  EXPECT_FALSE(RememberFileChoice(failing, {{"/docs/one.txt"}, 2}).ok());
  // Two writes on record would mean that the folder was still tried after the filter had failed.
  EXPECT_LE(failing.writes().size(), 1u);
}

}  // namespace
}  // namespace window_model
