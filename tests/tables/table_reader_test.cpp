/*
 * Checks ParseTable against a small document-set table assembled byte by byte here, so that the
 * reader is not tested through the writers. MemoDocumentSet supplies a good table, and most tests
 * alter a copy of it: they cut it, patch its record count or damage one place. The good table is
 * checked for values and offsets, and the damaged ones for a status whose message starts with the
 * offset of the fault. The offsets written as plain numbers depend on the exact layout of that
 * table, so a change to its fields or texts moves them.
 */
#include "tables/table_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/table_checks.h"

namespace tables {
namespace {

using test_support::Int;
using test_support::IsOk;
using test_support::StatusIs;
using test_support::Text;

// Writes exactly `width` bytes: a longer name is cut and a shorter one is filled with zeros. With
// a width one above the length, as PutText passes, the fill is the single NUL that ends a text.
void PutName(Bytes& out, std::string_view name, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  }
}

// A descriptor takes 1 byte of id, 21 of name and 1 of type, 23 in all, so the type byte lies 22
// after the id.
void PutDescriptor(Bytes& out, std::uint8_t id, std::string_view name, FieldType type) {
  PutU8(out, id);
  PutName(out, name, kFieldNameWidth);
  PutU8(out, static_cast<std::uint8_t>(type));
}

// The stored length counts the closing NUL: "Memo" is written with length 5. The header before the
// data is 6 bytes, one each for id and type and four for the length.
void PutText(Bytes& out, std::uint8_t id, std::string_view text) {
  PutU8(out, id);
  PutU8(out, static_cast<std::uint8_t>(FieldType::kText));
  PutU32(out, static_cast<std::uint32_t>(text.size() + 1));
  PutName(out, text, text.size() + 1);
}

// The document-set table with one record for the set 20000715142950999 and the document
// 20000715143005000 titled Memo, built byte by byte without the writers.
Bytes MemoDocumentSet() {
  // The parts add up to 191 bytes: 20 of name, 4 of field count, 4 * 23 of descriptors, 1 end mark
  // and 4 of record count make 121. The record then has 1 byte of field count and fields of 24,
  // 10, 24 and 11 bytes.
  Bytes out;
  PutName(out, "ORTM_DOCSET", kTableNameWidth);
  PutU32(out, 4);
  PutDescriptor(out, 0, "DOCSET_ID", FieldType::kText);
  PutDescriptor(out, 1, "SEQUENCE", FieldType::kInt32);
  PutDescriptor(out, 2, "DOC_ID", FieldType::kText);
  PutDescriptor(out, 3, "DOC_NAME", FieldType::kText);
  PutU8(out, kEndMark);
  PutU32(out, 1);
  PutU8(out, 4);
  PutText(out, 0, "20000715142950999");
  PutU8(out, 1);
  PutU8(out, static_cast<std::uint8_t>(FieldType::kInt32));
  PutU32(out, 4);
  PutU32(out, 0);
  PutText(out, 2, "20000715143005000");
  PutText(out, 3, "Memo");
  return out;
}

TEST(TableReaderTest, ParsesTheDocumentSetExample) {
  const Bytes bytes = MemoDocumentSet();
  // The fault cases index into this table by number, so a changed size means that their offsets
  // have to be worked out again.
  ASSERT_EQ(bytes.size(), 191u);
  EXPECT_TRUE(test_support::BytesEqual(
      test_support::ReadTestData("docset_memo/expected/DOCSET.CVD"), bytes));

  const auto table = ParseTable(bytes);
  ASSERT_THAT(table, IsOk());
  EXPECT_EQ(table->name, "ORTM_DOCSET");
  ASSERT_EQ(table->schema.size(), 4u);
  EXPECT_EQ(table->schema[1].id, 1);
  EXPECT_EQ(table->schema[1].name, "SEQUENCE");
  EXPECT_EQ(table->schema[1].type, FieldType::kInt32);
  EXPECT_EQ(table->schema[3].name, "DOC_NAME");
  EXPECT_EQ(table->record_count, 1);
  ASSERT_EQ(table->records.size(), 1u);
  EXPECT_EQ(table->records[0].offset, 121u);
  // A field's offset is that of its header, not of its data: 121 + 1 + 24 + 10 + 24 = 180, while
  // the text itself begins at 186.
  EXPECT_EQ(table->records[0].fields[3].offset, 180u);
  EXPECT_EQ(Text(*table, 0, "DOCSET_ID"), "20000715142950999");
  EXPECT_EQ(Int(*table, 0, "SEQUENCE"), 0);
  EXPECT_EQ(Text(*table, 0, "DOC_ID"), "20000715143005000");
  EXPECT_EQ(Text(*table, 0, "DOC_NAME"), "Memo");
  EXPECT_EQ(table->FieldIndex("NO_SUCH_FIELD"), -1);
}

TEST(TableReaderTest, BinaryDataAndFieldIdsThatSkip) {
  // The parts record of "Hi" and LF: field id 30, and the data without the NUL the writer adds.
  const auto table = ParseTable(test_support::ReadTestData("docparts_hi/expected/DOCPARTS.CVD"));
  ASSERT_THAT(table, IsOk());
  EXPECT_EQ(table->name, "ORTM_DOCPARTS");
  ASSERT_EQ(table->schema.size(), 4u);
  EXPECT_EQ(table->schema[3].id, 30);
  EXPECT_EQ(table->schema[3].type, FieldType::kBinary);
  ASSERT_EQ(table->records.size(), 1u);
  // Ids need not follow the position: the field with id 30 is still fields[3].
  EXPECT_EQ(table->records[0].fields[3].data, test_support::Hex("48 69 0D 00"));
  EXPECT_EQ(Int(*table, 0, "PART_ID"), 0);
}

TEST(TableReaderTest, TableWithoutRecordsEndsAfterItsCount) {
  Bytes bytes = MemoDocumentSet();
  // Keeps the first 121 bytes, which end with the record count at 117 to 120. The count has to be
  // set to 0 as well, since a stored 1 would make the reader look for a record.
  bytes.resize(FirstRecordOffset(4));
  PatchU32(bytes, RecordCountOffset(4), 0);
  const auto table = ParseTable(bytes);
  ASSERT_THAT(table, IsOk());
  EXPECT_EQ(table->record_count, 0);
  EXPECT_TRUE(table->records.empty());
}

TEST(TableReaderTest, WithoutACountMatchRecordsAreReadToTheEnd) {
  // The single record present is read whether the stored count is too low, right or too high, and
  // record_count still reports the stored number rather than the number read.
  for (const std::uint32_t stored : {0u, 1u, 5u}) {
    SCOPED_TRACE(stored);
    Bytes bytes = MemoDocumentSet();
    PatchU32(bytes, RecordCountOffset(4), stored);
    const auto table = ParseTable(bytes, {.require_count_match = false});
    ASSERT_THAT(table, IsOk());
    EXPECT_EQ(table->record_count, static_cast<std::int32_t>(stored));
    EXPECT_EQ(table->records.size(), 1u);
  }
  // The data of DOCSET_ID starts at 128 and has 17 digits, so byte 145 is its closing NUL.
  Bytes broken = MemoDocumentSet();
  broken[145] = 'X';  // faults inside a record are still faults
  EXPECT_FALSE(ParseTable(broken, {.require_count_match = false}).ok());
}

// `apply` is a plain function pointer, so the lambdas in the table cannot capture anything; each
// one changes a fresh copy of the good table.
struct Fault {
  const char* name;
  void (*apply)(Bytes&);
  const char* message;  // the start of the expected message
};

// Landmarks for the offsets below: descriptors start at 24, 47, 70 and 93, the end mark is at 116,
// the record count at 117 and the record at 121. The field headers in the record start at 122,
// 146, 156 and 180, each with its type one byte on and its length two bytes on.
const Fault kFaults[] = {
    {"empty file", [](Bytes& b) { b.clear(); }, "offset 0: expected a 20-byte table name"},
    {"cut in the name", [](Bytes& b) { b.resize(10); }, "offset 0: expected a 20-byte table name"},
    {"cut in the field count", [](Bytes& b) { b.resize(22); },
     "offset 20: expected a 4-byte field count"},
    {"negative field count", [](Bytes& b) { PatchU32(b, 20, 0xFFFFFFFF); },
     "offset 20: expected a field count of 0 to 255, found -1"},
    {"field count over 255", [](Bytes& b) { PatchU32(b, 20, 256); },
     "offset 20: expected a field count of 0 to 255, found 256"},
    {"descriptors past the end", [](Bytes& b) { PatchU32(b, 20, 200); },
     "offset 24: expected 200 field descriptors of 23 bytes"},
    {"type code 0", [](Bytes& b) { b[46] = 0; },
     "offset 46: expected a type code 1 to 3 for field 0 (DOCSET_ID), found 0"},
    {"type code 4", [](Bytes& b) { b[69] = 4; },
     "offset 69: expected a type code 1 to 3 for field 1 (SEQUENCE), found 4"},
    {"duplicate field id", [](Bytes& b) { b[47] = 0; },
     "offset 47: expected a field id not used before, found 0"},
    {"control bytes in a name",
     [](Bytes& b) {
       // Byte 49 is the second letter of SEQUENCE. The bad type at 69 is there to get a message
       // that quotes the name, which must show the control byte as the text \x1B.
       b[49] = 0x1B;
       b[69] = 0;
     },
     "offset 69: expected a type code 1 to 3 for field 1 (S\\x1BQUENCE), found 0"},
    {"wrong end mark", [](Bytes& b) { b[116] = 0xFE; },
     "offset 116: expected the end mark 0xFF, found 254"},
    {"cut before the record count", [](Bytes& b) { b.resize(119); },
     "offset 117: expected a 4-byte record count"},
    {"negative record count", [](Bytes& b) { PatchU32(b, 117, 0x80000000); },
     "offset 117: expected a record count of 0 or more"},
    {"count above the records present", [](Bytes& b) { PatchU32(b, 117, 2); },
     "offset 191: expected record 2 of 2, found the end of the file"},
    {"huge count in a small file", [](Bytes& b) { PatchU32(b, 117, 0x7FFFFFFF); },
     "offset 191: expected record 2 of 2147483647"},
    {"count below the records present", [](Bytes& b) { PatchU32(b, 117, 0); },
     "offset 117: expected a record count of 1 (the records present), found 0"},
    {"record field count", [](Bytes& b) { b[121] = 3; },
     "offset 121: expected a record's field count 4, found 3"},
    {"field id", [](Bytes& b) { b[122] = 5; },
     "offset 122: expected field id 0 (DOCSET_ID), found 5"},
    {"field type", [](Bytes& b) { b[147] = 2; },
     "offset 147: expected type code 1 for field 1 (SEQUENCE), found 2"},
    {"int32 length", [](Bytes& b) { PatchU32(b, 148, 5); },
     "offset 148: expected data length 4 for field 1 (SEQUENCE), found 5"},
    {"text length 0", [](Bytes& b) { PatchU32(b, 124, 0); },
     "offset 124: expected a data length of at least 1 for field 0 (DOCSET_ID), found 0"},
    {"text length past the end", [](Bytes& b) { PatchU32(b, 182, 0xFFFFFFFF); },
     "offset 186: expected 4294967295 data bytes for field 3 (DOC_NAME), found the end of the "
     "file after 5 bytes"},
    {"text without its NUL", [](Bytes& b) { b[145] = 'X'; },
     "offset 145: expected the NUL that ends field 0 (DOCSET_ID), found 88"},
    {"cut in a field header", [](Bytes& b) { b.resize(183); },
     "offset 180: expected a 6-byte field header for field 3 (DOC_NAME)"},
    {"trailing bytes",
     [](Bytes& b) {
       // The first added byte is 1, not the field count 4 that opens a record of this table, so
       // the expected fault is trailing bytes and not a record count that is too low.
       b.insert(b.end(), {1, 2, 3});
     },
     "offset 191: expected the end of the file after 1 record, found 3 more bytes"},
};

TEST(TableReaderTest, EachFaultNamesItsOffset) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    Bytes bytes = MemoDocumentSet();
    fault.apply(bytes);
    const auto table = ParseTable(bytes);
    ASSERT_FALSE(table.ok());
    EXPECT_THAT(table, StatusIs(base::StatusCode::kInvalidInput));
    // rfind with position 0 can match only at the start, so this is a prefix test; the real
    // message is printed when it fails.
    EXPECT_EQ(table.status().message().rfind(fault.message, 0), 0u) << table.status().message();
  }
}

TEST(TableReaderTest, EveryTruncationIsAnError) {
  const Bytes whole = MemoDocumentSet();
  // Runs from the empty file to one byte short, 0 to 190. Even a cut at 121, right after the
  // header, is an error because the count still promises one record.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(ParseTable(std::span(whole).first(n)).ok());
  }
}

}  // namespace
}  // namespace tables
