/*
 * Checks how document records become the bytes of DOCS.CVD and what remains when writing them
 * fails. Golden files pin the exact bytes, once through WriteDocumentsTable() and a fake file
 * system and once through EncodeDocumentsTable() in memory. Encoded bytes are also read back into
 * a Table and checked by field name, which covers empty descriptions, failed documents and the
 * extra record of a document set. Fakes are built inside the tests, so no state passes between
 * them.
 */
#include "tables/documents_table.h"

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

// The arguments are compression and set membership, and each adds its own bit to a base of 1:
// compression 2, membership 8. Both together give 1 + 2 + 8 = 11.
TEST(DocumentStatusTest, CompressAndSetBit) {
  EXPECT_EQ(DocumentStatus(false, false), 1);
  EXPECT_EQ(DocumentStatus(true, false), 3);
  EXPECT_EQ(DocumentStatus(false, true), 9);
  EXPECT_EQ(DocumentStatus(true, true), 11);
}

TEST(DocumentsTableTest, OneDocumentMatchesTheGoldenFile) {
  test_support::FakeServices fake;
  // A default DocumentSet adds no record, so the file ends with the single document's record.
  ASSERT_THAT(
      WriteDocumentsTable(Records{{"20000715143005000", "제목", "", 1, 4}}, false, DocumentSet{},
                          "/cwd/DOCS.CVD", fake.files, fake.services().code_page),
      IsOk());
  const Bytes written = *fake.files.GetFile("/cwd/DOCS.CVD");
  EXPECT_TRUE(
      BytesEqual(test_support::ReadTestData("docs_one_document/expected/DOCS.CVD"), written));
  ASSERT_EQ(written.size(), 345u);
  // The record starts with its field count, 9. Each field is a number byte, a type byte, a
  // four-byte little-endian length and the value. Text lengths include the closing zero, so the
  // 17-digit id takes 18 bytes (hex 12). The empty description is stored as <없음> in CP949.
  EXPECT_TRUE(
      BytesEqual(Hex("09; 00 02 12 00 00 00, 32 30 30 30 30 37 31 35 31 34 33 30 30 35 30 30 30 00;"
                     "01 02 05 00 00 00, C1 A6 B8 F1 00; 02 02 07 00 00 00, 3C BE F8 C0 BD 3E 00;"
                     "03 01 04 00 00 00, 01 00 00 00; 04 01 04 00 00 00, 01 00 00 00;"
                     "05 01 04 00 00 00, 00 00 00 00; 06 01 04 00 00 00, 00 00 00 00;"
                     "07 01 04 00 00 00, 04 00 00 00; 08 01 04 00 00 00, 00 00 00 00"),
                 std::span(written).subspan(236)));
  ReadBack(written);
}

// Two documents in a set, compression off: DOC_STATUS 9, then the set's record.
TEST(DocumentsTableTest, ADocumentSetMatchesTheGoldenFile) {
  test_support::FakeServices fake;
  const DocumentSet set{true, "20000715142950999", "묶음", ""};
  const Bytes bytes = EncodeDocumentsTable(Records{{"20000715143005000", "Notes", "", 2, 2001},
                                                   {"20000715143005001", "메모", "짧은 글", 1, 4}},
                                           false, set, fake.services().code_page);
  EXPECT_TRUE(
      BytesEqual(test_support::ReadTestData("build_document_set/expected/DOCS.CVD"), bytes));
  const Table table = ReadBack(bytes);
  ASSERT_EQ(table.records.size(), 3u);
  EXPECT_EQ(Int(table, 1, "DOC_STATUS"), kStatusPlain | kStatusInSetBit);
  EXPECT_EQ(Int(table, 2, "DOC_STATUS"), kStatusDocumentSet);
}

TEST(DocumentsTableTest, SetRecordFollowsTheDocuments) {
  const test_support::Utf8CodePage code_page;
  for (const char* set_desc : {"", "  "}) {
    SCOPED_TRACE(set_desc);
    const DocumentSet set{true, "20000715142950999", "Set", set_desc};
    // The second document failed: no id, no pieces, no size.
    const Table table = ReadBack(
        EncodeDocumentsTable(Records{{"20000715143005000", "A", " ", 2, 812}, {"", "B", "", 0, 0}},
                             true, set, code_page));
    ASSERT_EQ(table.record_count, 3);
    ASSERT_EQ(table.records.size(), 3u);
    EXPECT_EQ(Int(table, 0, "DOC_STATUS"), 11);
    EXPECT_EQ(Text(table, 0, "DOC_DESC"), " ");  // blanks are a description
    EXPECT_EQ(Int(table, 0, "NUM_PARTS"), 2);
    EXPECT_EQ(Int(table, 0, "DOC_SIZE"), 812);
    EXPECT_EQ(Text(table, 1, "DOC_ID"), "");
    EXPECT_EQ(Text(table, 1, "DOC_DESC"), "<없음>");
    EXPECT_EQ(Int(table, 1, "NUM_PARTS"), 0);
    // A failed document keeps its record and the same status bits as a good one; its empty id and
    // zero counts tell them apart.
    EXPECT_EQ(Int(table, 1, "DOC_STATUS"), 11);
    EXPECT_EQ(Text(table, 2, "DOC_ID"), "20000715142950999");
    EXPECT_EQ(Text(table, 2, "DOC_NAME"), "Set");
    // Just the empty description is replaced by <없음>; two blanks are stored as given.
    EXPECT_EQ(Text(table, 2, "DOC_DESC"), *set_desc ? set_desc : "<없음>");
    EXPECT_EQ(Int(table, 2, "DOC_STATUS"), 5);
    for (const char* zero : {"NUM_PARTS", "CUR_PARTS", "CUR_LINE", "DOC_SIZE", "READTIME"}) {
      EXPECT_EQ(Int(table, 2, zero), 0) << zero;
    }
  }
}

TEST(DocumentsTableTest, FailedWriteLeavesNoFile) {
  test_support::FakeServices fake;
  // The limit of 200 bytes lies before byte 236, where the golden file's first record starts, so
  // writing breaks off inside the header.
  fake.faulty_files.FailWritesAfter(200);
  EXPECT_THAT(
      WriteDocumentsTable(Records{{"1", "A", "", 1, 4}}, false, DocumentSet{}, "/cwd/DOCS.CVD",
                          fake.services().files, fake.services().code_page),
      StatusIs(base::StatusCode::kIoError, HasSubstr("/cwd/DOCS.CVD")));
  EXPECT_FALSE(fake.files.HasFile("/cwd/DOCS.CVD"));
}

}  // namespace
}  // namespace tables
