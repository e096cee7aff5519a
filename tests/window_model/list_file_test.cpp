/*
 * Checks the list file format in both directions: encoding rows and an optional set into text, and
 * reading such text back through the fake file system. The first test pins the exact text, or a
 * refusal as invalid input. The second writes encoded text to a file and reads it again, then
 * tries two files that must fail. The reads share one fake, so its message boxes add up over the
 * whole test.
 */
#include "window_model/list_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/matchers.h"

namespace window_model {
namespace {

using test_support::IsOk;
using test_support::StatusIs;

// Fills the row's fields in their declared order; the fixed "1" and the empty value between path
// and description play no part in the expected text.
DocumentRow Row(std::string title, std::string path, std::string description = {}) {
  return {std::move(title), std::move(path), "1", {}, std::move(description)};
}

// What the list file format cannot carry back is refused, naming the row; the rest is written.
TEST(WindowListFileTest, EncodesWhatReadsBackAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::vector<DocumentRow> rows;
    bool set;
    const char* set_name;
    const char* set_description;
    const char* expected;  // nullptr: refused
  };
  // A row always takes three lines, so an empty description still leaves an empty line: row "b"
  // becomes "b", "/d/b" and "". Set lines come first and start with #, which is why a title such
  // as "#1" is refused. A set description of two spaces counts as missing.
  const Case cases[] = {
      {"rows",
       {Row("가", "/d/a.txt", "설명"), Row("b", "/d/b")},
       false,
       "",
       "",
       "가\r\n/d/a.txt\r\n설명\r\nb\r\n/d/b\r\n\r\n"},
      {"set first",
       {Row("a", "/d/a")},
       true,
       "묶음",
       "설명",
       "#묶음\r\n#설명\r\na\r\n/d/a\r\n\r\n"},
      {"empty title", {Row("", "/d/.profile")}, false, "", "", nullptr},
      {"title of a set line", {Row("#1", "/d/a")}, false, "", "", nullptr},
      {"line end in a description", {Row("a", "/d/a", "x\ny")}, false, "", "", nullptr},
      {"CR in a title", {Row("a\rb", "/d/a")}, false, "", "", nullptr},
      {"line too long", {Row(std::string(65'537, 'x'), "/d/a")}, false, "", "", nullptr},
      {"set without a description", {Row("a", "/d/a")}, true, "묶음", "  ", nullptr},
      {"set without a name", {Row("a", "/d/a")}, true, "", "설명", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pipeline::AppState state;
    state.doc_set_active = c.set;
    state.doc_set_name = c.set_name;
    state.doc_set_desc = c.set_description;
    const base::Result<std::string> text = EncodeListFile(c.rows, state);
    if (c.expected == nullptr) {
      EXPECT_THAT(text.status(), StatusIs(base::StatusCode::kInvalidInput));
    } else {
      // Stops here on failure, because the next line reads the text out of the result.
      ASSERT_THAT(text.status(), IsOk());
      EXPECT_EQ(*text, c.expected);
    }
  }
}

TEST(WindowListFileTest, ReadsWhatItWroteAndShowsTheBatchModesMessages) {
  test_support::FakeServices fake;
  fake.files.PutFile("/d/a.txt", "a");
  pipeline::AppState state;
  state.doc_set_active = true;
  state.doc_set_name = "묶음";
  state.doc_set_desc = "설명";
  // The title holds Hangul and an emoji and the description is empty; both the title and the line
  // count must survive the round trip.
  const base::Result<std::string> text =
      EncodeListFile({Row("제목 🙂", "/d/a.txt", "")}, state);
  ASSERT_THAT(text.status(), IsOk());
  fake.files.PutFile("/d/list.lst", *text);
  base::Result<ListFileContents> read =
      ReadListFile("/d/list.lst", fake.files, fake.services().code_page, fake.messages);
  ASSERT_THAT(read.status(), IsOk());
  ASSERT_EQ(read->entries.size(), 1u);
  EXPECT_EQ(read->entries[0].title, "제목 🙂");
  EXPECT_EQ(read->entries[0].path, "/d/a.txt");
  EXPECT_TRUE(read->has_set);
  EXPECT_EQ(read->set_description, "설명");
  EXPECT_TRUE(fake.messages.boxes().empty());

  EXPECT_THAT(
      ReadListFile("/d/none.lst", fake.files, fake.services().code_page, fake.messages).status(),
      StatusIs(base::StatusCode::kFailed));
  // Set lines without a single document row are refused as invalid input.
  fake.files.PutFile("/d/sets.lst", "#묶음\r\n#설명\r\n");
  EXPECT_THAT(
      ReadListFile("/d/sets.lst", fake.files, fake.services().code_page, fake.messages).status(),
      StatusIs(base::StatusCode::kInvalidInput));
  // Two reads failed but only one box is expected: the missing file is shown with its path, while
  // the list without rows is reported by its status alone.
  ASSERT_EQ(fake.messages.boxes().size(), 1u);
  EXPECT_EQ(fake.messages.boxes()[0].title, "File Not Found!");
  EXPECT_EQ(fake.messages.boxes()[0].text, "/d/none.lst");
}

}  // namespace
}  // namespace window_model
