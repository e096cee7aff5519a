/*
 * Checks what DumpTable makes of table bytes, as text and as JSON. The inputs are a stored
 * example, a build whose parts table has a stored count of 0, and a table put together field by
 * field with awkward names. DumpTable gets the bytes and a display name and opens no file itself,
 * so the tests read or build the bytes first. JSON results are parsed again, which proves that
 * they are well formed and lets values be compared by key.
 */
#include "cvdtool/dump.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cvdtool/extract.h"
#include "tables/table_reader.h"
#include "tables/table_writer.h"
#include "tests/cvdtool/table_files.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table_checks.h"

namespace cvdtool {
namespace {

namespace fs = std::filesystem;
using namespace cvdtool_test;
using test_support::IsOk;
using test_support::ScratchDir;

TEST(DumpTest, ShowsTheDocumentSetExample) {
  const std::unique_ptr<platform::CodePage> code_page = test_support::MakeAnsiCodePage();
  const Bytes bytes = test_support::ReadTestData("docset_memo/expected/DOCSET.CVD");
  const auto text = DumpTable(bytes, "DOCSET.CVD", DumpFormat::kText, *code_page);
  ASSERT_THAT(text, IsOk());
  EXPECT_EQ(*text,
            "DOCSET.CVD: table ORTM_DOCSET, 4 fields, 1 record, 191 bytes\n"
            "\n"
            "id  name       type\n"
            " 0  DOCSET_ID  TEXT\n"
            " 1  SEQUENCE   INT32\n"
            " 2  DOC_ID     TEXT\n"
            " 3  DOC_NAME   TEXT\n"
            "\n"
            "#  offset  DOCSET_ID          SEQUENCE  DOC_ID             DOC_NAME\n"
            "0     121  20000715142950999         0  20000715143005000  Memo\n");

  const auto json = DumpTable(bytes, "DOCSET.CVD", DumpFormat::kJson, *code_page);
  ASSERT_THAT(json, IsOk());
  const auto doc = nlohmann::json::parse(*json);
  EXPECT_EQ(doc["table"], "ORTM_DOCSET");
  EXPECT_EQ(doc["schema"][1]["type"], "INT32");
  EXPECT_EQ(doc["records"][0]["offset"], 121);
  EXPECT_EQ(doc["records"][0]["fields"]["DOC_NAME"], "Memo");
  EXPECT_EQ(doc["records"][0]["fields"]["SEQUENCE"], 0);
}

TEST(DumpTest, APartsTableWhoseCountWasNeverPatched) {
  // Older writers left the parts table's count at 0 when a build stopped at an unreadable
  // document: still a table, shown with its records; every other table must count its records.
  ScratchDir dir;
  // The build has three pieces, so a stored count of 0 contradicts the records that follow. The
  // other two tables stay correct until the loop at the end patches them.
  Build b = GoodBuild();
  b.parts_count = 0;
  WriteBuild(dir.path(), b);
  test_support::Utf8CodePage code_page;
  const auto files = test_support::MakeSystemFileSystem();
  const Bytes parts = ReadFile(dir / "DOCPARTS.CVD");
  const auto text = DumpTable(parts, "DOCPARTS.CVD", DumpFormat::kText, code_page);
  ASSERT_THAT(text, IsOk());
  // Searching backwards from position 0 can match only at the start, so this compares the heading
  // and leaves the record listing open.
  EXPECT_EQ(text->rfind("DOCPARTS.CVD: table ORTM_DOCPARTS, 4 fields, 3 records, " +
                            std::to_string(parts.size()) +
                            " bytes\n"
                            "stored record count 0: never patched, the build stopped at an "
                            "unreadable document\n\n",
                        0),
            0u)
      << *text;
  const auto json = DumpTable(parts, "DOCPARTS.CVD", DumpFormat::kJson, code_page);
  ASSERT_THAT(json, IsOk());
  const auto doc = nlohmann::json::parse(*json);
  EXPECT_EQ(doc["record_count"], 0);
  EXPECT_EQ(doc["records"].size(), 3u);

  ScratchDir out;
  // Extraction reads through the file system passed to it, here the real one, because WriteBuild
  // put the tables on disk. It goes on despite the wrong count, writes both documents and reports
  // one error.
  const ExtractReport report = ExtractDirectory(*files, dir.path(), out.path(), {}, code_page);
  EXPECT_EQ(report.written.size(), 2u);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0], "DOCPARTS.CVD: offset 117: record count 0, but 3 records follow");

  for (const char* table : {"DOCS.CVD", "DOCSET.CVD"}) {
    SCOPED_TRACE(table);
    Bytes bytes = ReadFile(dir / table);
    // The field count is needed to find the record count: with four fields it lies at offset 117.
    // Parsing must come before the patch, while the table still reads correctly.
    const auto fields = tables::ParseTable(bytes)->schema.size();
    tables::PatchU32(bytes, tables::RecordCountOffset(fields), 0);
    const auto broken = DumpTable(bytes, table, DumpFormat::kText, code_page);
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.status().message().find(": expected a record count of"), std::string::npos)
        << broken.status().message();
  }
}

// Field names are read from the file: a repeated one, one that looks like the key a repeated one
// gets, two that differ only in bytes that are not UTF-8 (both written as "C\uFFFD"), and control
// characters in names and texts must neither lose a value nor reach the terminal.
TEST(DumpTest, JsonKeysAreUniqueAndEveryControlCharacterIsEscaped) {
  // Keys are given in schema order. "A#5" and the first "A" keep their names. The "A" with id 5
  // would become "A#5", which is taken, so it gets "A#5#2". The field really called that then
  // becomes "A#5#2#6", and the last "A" becomes "A#7".
  const tables::FieldDescriptor schema[] = {
      {1, "A#5", tables::FieldType::kInt32},   {2, "A", tables::FieldType::kInt32},
      {5, "A", tables::FieldType::kInt32},     {6, "A#5#2", tables::FieldType::kInt32},
      {7, "A", tables::FieldType::kInt32},     {8, "B\xC2\x9B\x7F", tables::FieldType::kText},
      {9, "C\xFF", tables::FieldType::kInt32}, {10, "C\xFE", tables::FieldType::kInt32},
  };
  Bytes table;
  tables::PutTableHeader(table, "T\xC2\x85", schema, 1);
  test_support::Utf8CodePage code_page;
  tables::PutU8(table, static_cast<std::uint8_t>(std::size(schema)));  // the record's field count
  // The values 10 to 14 follow the schema index, not the field id, so each value tells which field
  // it came from when the keys are checked.
  for (std::int32_t i = 0; i < 5; ++i) {
    tables::PutInt32Field(table, schema[i].id, 10 + i);
  }
  // Covers both ends of the C1 range, U+0080 and U+009F, as well as DEL and ESC. U+00A0 lies just
  // past the range and is no control character.
  tables::PutTextField(table, 8, "x\xC2\x9B[2J\x7F\x1B\xC2\x80\xC2\x9F\xC2\xA0y", code_page);
  tables::PutInt32Field(table, 9, 20);
  tables::PutInt32Field(table, 10, 21);

  const auto json = DumpTable(table, "dir/\xC2\x9Bname", DumpFormat::kJson, code_page);
  ASSERT_THAT(json, IsOk()) << json.status().message();
  std::size_t raw_control = std::string::npos;  // the offset of the first one left raw
  for (std::size_t i = 0; i < json->size() && raw_control == std::string::npos; ++i) {
    // The cast matters where char is signed: 0xC2 would otherwise be negative and count as smaller
    // than 0x20.
    const auto c = static_cast<unsigned char>((*json)[i]);
    const auto next = i + 1 < json->size() ? static_cast<unsigned char>((*json)[i + 1]) : 0;
    // Line feeds are allowed because they separate the lines of the JSON output. C2 followed by 80
    // to 9F is how UTF-8 writes the C1 controls; looking at the second byte alone would also hit
    // parts of other characters.
    if (c == 0x7F || (c < 0x20 && c != '\n') || (c == 0xC2 && next >= 0x80 && next <= 0x9F)) {
      raw_control = i;
    }
  }
  EXPECT_EQ(raw_control, std::string::npos) << *json;
  const auto doc = nlohmann::json::parse(*json);
  // Parsing undoes the escapes, so the original characters must come back: they were escaped for
  // display, not removed.
  EXPECT_EQ(doc["file"], "dir/\xC2\x9Bname");
  EXPECT_EQ(doc["table"], "T\xC2\x85");
  const auto& fields = doc["records"][0]["fields"];
  EXPECT_EQ(fields.size(), 8u) << fields.dump();
  EXPECT_EQ(fields["A#5"], 10);
  EXPECT_EQ(fields["A"], 11);
  EXPECT_EQ(fields["A#5#2"], 12);
  EXPECT_EQ(fields["A#5#2#6"], 13);
  EXPECT_EQ(fields["A#7"], 14);
  EXPECT_EQ(fields["B\xC2\x9B\x7F"], "x\xC2\x9B[2J\x7F\x1B\xC2\x80\xC2\x9F\xC2\xA0y");
  // EF BF BD is U+FFFD, the replacement character. Both names turn into the same text only after
  // that replacement, so uniqueness has to be decided on the key as written, not on the bytes in
  // the file.
  EXPECT_EQ(fields["C\xEF\xBF\xBD"], 20);
  EXPECT_EQ(fields["C\xEF\xBF\xBD#10"], 21);

  // The text dump escapes them too.
  const auto text = DumpTable(table, "dir/\xC2\x9Bname", DumpFormat::kText, code_page);
  ASSERT_THAT(text, IsOk());
  EXPECT_EQ(text->find('\x7F'), std::string::npos) << *text;
  EXPECT_EQ(text->find("\xC2\x9B"), std::string::npos) << *text;
  EXPECT_EQ(text->find('\x1B'), std::string::npos) << *text;
}

}  // namespace
}  // namespace cvdtool
