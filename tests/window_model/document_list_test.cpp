/*
 * Checks that a document list and the totals of its sizes change together while files are added
 * and rows are removed, edited and reordered. Add looks up a file's size, appends a row and raises
 * the original total; when it refuses a file, rows and total stay as they were. SizeTotals sends
 * its texts to TotalsView, which keeps them all, so the tests can check the number and order of
 * updates as well as the last one. File sizes come from an in-memory file system, with a wrapper
 * that makes chosen calls fail.
 */
#include "window_model/document_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/fault_injection.h"
#include "tests/support/matchers.h"

namespace window_model {
namespace {

using base::StatusCode;
using test_support::IsOk;
using test_support::StatusIs;
using AddOutcome = DocumentList::AddOutcome;

// The window's two total labels.
class TotalsView : public TotalsLabels {
 public:
  void ShowOriginalTotal(const std::string& text) override { original.push_back(text); }
  void ShowRegisteredTotal(const std::string& text) override { registered.push_back(text); }
  std::vector<std::string> original;
  std::vector<std::string> registered;
};

class DocumentListTest : public ::testing::Test {
 protected:
  // The folder has to exist in its own right, because one test tries to add "/docs" itself as a
  // document.
  DocumentListTest() { files.AddDirectory("/docs"); }

  // A file of `size` bytes in /docs.
  std::string Put(const std::string& name, std::size_t size) {
    files.PutFile("/docs/" + name, std::string(size, 'x'));
    return "/docs/" + name;
  }
  // Adds a file of `size` bytes, which must become a row.
  void Add(const std::string& name, std::size_t size) {
    const base::Result<AddOutcome> added = list.Add(Put(name, size), state, totals, files);
    // A failed ASSERT returns from this helper only, so the calling test goes on without the row.
    ASSERT_THAT(added, IsOk());
    ASSERT_EQ(*added, AddOutcome::kAdded);
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const DocumentRow& row : list.rows()) titles.push_back(row.title);
    return titles;
  }

  test_support::MemFileSystem files;
  TotalsView view;
  // Keeps the address of view, which is declared earlier and therefore destroyed later.
  SizeTotals totals{&view};
  pipeline::AppState state;
  DocumentList list;
};

TEST_F(DocumentListTest, AddAppendsARowAndCountsItsSize) {
  state.omit_extension = true;
  Add("report.txt", 25);
  // The option counts at the moment a file is added: the first row keeps its short title after the
  // option is switched off.
  state.omit_extension = false;
  Add("notes.cap", 1000);
  const std::vector<DocumentRow> expected = {{"report", "/docs/report.txt", "25", "", ""},
                                             {"notes.cap", "/docs/notes.cap", "1000", "", ""}};
  EXPECT_EQ(list.rows(), expected);
  EXPECT_EQ(totals.original(), 1025);
  EXPECT_EQ(view.original, (std::vector<std::string>{"25 Bytes", "1025 Bytes"}));
  // Any change of the list makes the size to register unknown again.
  ASSERT_THAT(totals.AddRegistered(500), IsOk());
  // The 500 registered bytes are dropped by this Add: the total returns to 0 and its label shows a
  // question mark instead of a number.
  Add("later.txt", 5);
  EXPECT_EQ(totals.registered(), 0);
  EXPECT_EQ(view.registered.back(), "? Bytes");
}

TEST_F(DocumentListTest, HoldsUpTo256RowsAndRefusesTheNext) {
  for (int i = 0; i < 256; ++i) Add("d" + std::to_string(i) + ".txt", 2);
  EXPECT_TRUE(list.full());
  const std::vector<DocumentRow> before = list.rows();
  // Compared again after the refusals: a full list must not even send the label the same text once
  // more.
  const std::size_t totals_shown = view.original.size();

  // The full list looks at no file: not even a missing one is an error.
  for (const std::string& path : {Put("one-more.txt", 7), std::string("/docs/missing.txt")}) {
    SCOPED_TRACE(path);
    const base::Result<AddOutcome> added = list.Add(path, state, totals, files);
    ASSERT_THAT(added, IsOk());
    EXPECT_EQ(*added, AddOutcome::kListFull);
  }
  EXPECT_EQ(list.rows(), before);
  EXPECT_EQ(totals.original(), 512);
  EXPECT_EQ(view.original.size(), totals_shown);

  // One row less, and there is room for one again.
  ASSERT_THAT(list.Remove({0}, totals), IsOk());
  EXPECT_FALSE(list.full());
  Add("fits.txt", 7);
  EXPECT_EQ(list.size(), 256u);
  // This test never sets omit_extension, so the short title also shows that the option is on by
  // default.
  EXPECT_EQ(list.rows().back().title, "fits");
}

TEST_F(DocumentListTest, FileThatCannotBeAddedLeavesNoRow) {
  Add("first.txt", 10);
  // ReportLength makes a one-byte file claim another length, so sizes near 2 GB need no such
  // memory.
  files.ReportLength(Put("huge.txt", 1), 2'147'483'648u);  // one byte over the 32-bit range
  files.ReportLength(Put("big1.txt", 1), 2'000'000'000u);
  files.ReportLength(Put("big2.txt", 1), 2'000'000'000u);
  test_support::FaultyFileSystem faulty_files(files);
  faulty_files.FailOn(test_support::FileCall::kLength, Put("locked.txt", 3));
  // Brings the total to 2,000,000,010. big2.txt would fit the range by itself but would raise the
  // total to 4,000,000,010, so it is refused for the sum and not for its own size.
  ASSERT_THAT(list.Add("/docs/big1.txt", state, totals, faulty_files), IsOk());
  const std::int32_t total = totals.original();

  // The user reads the message in a box: Korean, the system's reason after it.
  struct Case {
    const char* path;
    StatusCode code;
    const char* message;
  };
  const Case cases[] = {
      {"/docs/missing.txt", StatusCode::kNotFound,
       "문서 파일을 찾을 수 없습니다: /docs/missing.txt"},
      {"/docs", StatusCode::kInvalidInput, "폴더는 문서로 추가할 수 없습니다: /docs"},
      {"/docs/locked.txt", StatusCode::kIoError,
       "문서의 크기를 알 수 없습니다: /docs/locked.txt (Input/output error)"},
      {"/docs/huge.txt", StatusCode::kInvalidInput,
       "2,147,483,647바이트보다 큰 문서는 추가할 수 없습니다: /docs/huge.txt"},
      {"/docs/big2.txt", StatusCode::kInvalidInput,  // the total would pass 2,147,483,647
       "원본 크기의 합계가 2,147,483,647바이트를 넘게 되어 추가할 수 없습니다: /docs/big2.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Only the start of the message is compared, which leaves room for further detail after it.
    EXPECT_THAT(list.Add(c.path, state, totals, faulty_files),
                StatusIs(c.code, ::testing::StartsWith(std::string(c.message))));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(totals.original(), total);
  }
  EXPECT_EQ(Titles(), (std::vector<std::string>{"first", "big1"}));
}

TEST_F(DocumentListTest, RemoveTakesTheListedRowsAndTheirSizes) {
  for (int i = 1; i <= 5; ++i) Add("d" + std::to_string(i) + ".txt", 10 * i);
  ASSERT_EQ(totals.original(), 150);
  // Forgets the five texts from adding, so that only those sent by Remove are compared below.
  view.original.clear();

  // In any order, each once; numbers past the end are no rows.
  ASSERT_THAT(list.Remove({3, 1, 3, 9}, totals), IsOk());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"d1", "d3", "d5"}));
  EXPECT_EQ(totals.original(), 90);
  // The last row goes first.
  EXPECT_EQ(view.original, (std::vector<std::string>{"110 Bytes", "90 Bytes"}));

  ASSERT_THAT(list.Remove({}, totals), IsOk());
  EXPECT_EQ(list.size(), 3u);

  // A total that is already below the rows' sizes stops at 0.
  SizeTotals low;
  // These totals have no view and know of 40 bytes, while the three rows left hold 10, 30 and 50.
  // Taking off 50 first would give -10, so the total stays at 0 from there on.
  ASSERT_THAT(low.AddOriginal(40), IsOk());
  ASSERT_THAT(list.Remove({0, 1, 2}, low), IsOk());
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(low.original(), 0);
}

TEST_F(DocumentListTest, BatchFollowsTheRowsInTheirOrder) {
  Add("a.txt", 1);
  Add("b.txt", 2);
  Add("c.txt", 3);
  list.SetTitle(0, "첫 문서");
  list.SetDescription(2, "설명");
  list.SetRegisteredSize(1, "3");
  // Each entry is the old number of the row that moves to that place: old row 2 comes first, then
  // 0, then 1. Titles, descriptions and registered sizes set before the move travel with their
  // rows.
  list.Reorder({2, 0, 1});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"c", "첫 문서", "b"}));
  EXPECT_EQ(list.rows()[2].registered_size, "3");
  EXPECT_EQ(list.rows()[0].Cell(kDescriptionColumn), "설명");
  // This 3 is the size of c.txt; the 3 checked two lines above is the registered size set for
  // b.txt.
  EXPECT_EQ(list.rows()[0].Cell(kSourceSizeColumn), "3");

  // The batch takes the edited title and description but keeps the path the file was added with,
  // so renaming a row does not change which file is meant.
  const pipeline::DocumentBatch batch = list.Batch();
  ASSERT_EQ(batch.size(), 3u);
  const std::string expected[3][3] = {
      {"/docs/c.txt", "c", "설명"}, {"/docs/a.txt", "첫 문서", ""}, {"/docs/b.txt", "b", ""}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(batch[i].path, expected[i][0]);
    EXPECT_EQ(batch[i].title, expected[i][1]);
    EXPECT_EQ(batch[i].description, expected[i][2]);
  }
}

}  // namespace
}  // namespace window_model
