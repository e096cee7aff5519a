/*
 * Checks the document set table both as bytes and as parsed records. Golden files and one record
 * spelled out in hex pin the exact encoding, while reading back through ParseTable() shows the
 * order and the field values. The file-writing path is run once to success and once with a create
 * that fails.
 */
#include "tables/document_set_table.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/table_checks.h"

namespace tables {
namespace {

using test_support::BytesEqual;
using test_support::Hex;
using test_support::Int;
using test_support::IsOk;
using test_support::ReadBack;
using test_support::StatusIs;
using test_support::Text;
using ::testing::HasSubstr;

using Records = std::vector<DocumentRecord>;

constexpr char kSetId[] = "20000715142950999";

TEST(DocumentSetTableTest, MemoMatchesTheGoldenFile) {
  test_support::FakeServices fake;
  // ASSERT, since the lines below dereference the file that this call has to write.
  ASSERT_THAT(WriteDocumentSetTable(Records{{"20000715143005000", "Memo"}}, kSetId,
                                    "/cwd/DOCSET.CVD", fake.files, fake.services().code_page),
              IsOk());
  const Bytes written = *fake.files.GetFile("/cwd/DOCSET.CVD");
  EXPECT_TRUE(BytesEqual(test_support::ReadTestData("docset_memo/expected/DOCSET.CVD"), written));
  EXPECT_EQ(written.size(), 191u);
  // The table is not needed: ReadBack() itself fails the test when the reader refuses the bytes.
  ReadBack(written);
}

TEST(DocumentSetTableTest, TwoDocumentsMatchTheGoldenFile) {
  test_support::FakeServices fake;
  const Bytes bytes =
      EncodeDocumentSetTable(Records{{"20000715143005000", "Notes"}, {"20000715143005001", "메모"}},
                             kSetId, fake.services().code_page);
  EXPECT_TRUE(
      BytesEqual(test_support::ReadTestData("build_document_set/expected/DOCSET.CVD"), bytes));
}

TEST(DocumentSetTableTest, HangulTitleRecord) {
  test_support::FakeServices fake;
  const Bytes bytes = EncodeDocumentSetTable(Records{{"20000715143005000", "제목"}}, kSetId,
                                             fake.services().code_page);
  // One record takes 1 + 24 + 10 + 24 + 11 = 70 bytes after the first 121. The size must hold
  // before subspan(121) below, which is undefined on a shorter buffer.
  ASSERT_EQ(bytes.size(), 121u + 70u);
  EXPECT_TRUE(
      BytesEqual(Hex("04; 00 02 12 00 00 00, 32 30 30 30 30 37 31 35 31 34 32 39 35 30 39 39 39 00;"
                     "01 01 04 00 00 00, 00 00 00 00;"
                     "02 02 12 00 00 00, 32 30 30 30 30 37 31 35 31 34 33 30 30 35 30 30 30 00;"
                     "03 02 05 00 00 00, C1 A6 B8 F1 00"),
                 std::span(bytes).subspan(121)));
}

TEST(DocumentSetTableTest, KeepsTheBatchOrder) {
  const Table table = ReadBack(EncodeDocumentSetTable(
      Records{{"20000715143005000", "A"}, {"", "B"}, {"20000715143005002", "C"}}, kSetId,
      test_support::Utf8CodePage()));
  ASSERT_EQ(table.record_count, 3);
  ASSERT_EQ(table.records.size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Text(table, r, "DOCSET_ID"), kSetId);
    // SEQUENCE counts from 0, so it equals the record's place in the batch.
    EXPECT_EQ(Int(table, r, "SEQUENCE"), static_cast<std::int32_t>(r));
    EXPECT_EQ(Text(table, r, "DOC_NAME"), std::string(1, static_cast<char>('A' + r)));
  }
  // Text() gives "<missing>" for an absent record, so an empty text means the record is there with
  // an empty id.
  EXPECT_EQ(Text(table, 1, "DOC_ID"), "");  // a failed document keeps its place
}

TEST(DocumentSetTableTest, FailedCreateIsAnError) {
  test_support::FakeServices fake;
  fake.faulty_files.FailOn(test_support::FileCall::kCreate, "/cwd/DOCSET.CVD");
  // Written through fake.services().files, not fake.files as in the Memo test, so that the failure
  // set on faulty_files is met. The message has to name the path.
  EXPECT_THAT(WriteDocumentSetTable(Records{{"1", "A"}}, kSetId, "/cwd/DOCSET.CVD",
                                    fake.services().files, fake.services().code_page),
              StatusIs(base::StatusCode::kIoError, HasSubstr("/cwd/DOCSET.CVD")));
  EXPECT_FALSE(fake.files.HasFile("/cwd/DOCSET.CVD"));
}

}  // namespace
}  // namespace tables
