#include "cvdtool/dump.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cvdtool/extract.h"
#include "tables/table_reader.h"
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
  Build b = GoodBuild();
  b.parts_count = 0;
  WriteBuild(dir.path(), b);
  test_support::Utf8CodePage code_page;
  const auto files = test_support::MakeSystemFileSystem();
  const Bytes parts = ReadFile(dir / "DOCPARTS.CVD");
  const auto text = DumpTable(parts, "DOCPARTS.CVD", DumpFormat::kText, code_page);
  ASSERT_THAT(text, IsOk());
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
  const ExtractReport report = ExtractDirectory(*files, dir.path(), out.path(), {}, code_page);
  EXPECT_EQ(report.written.size(), 2u);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0], "DOCPARTS.CVD: offset 117: record count 0, but 3 records follow");

  for (const char* table : {"DOCS.CVD", "DOCSET.CVD"}) {
    SCOPED_TRACE(table);
    Bytes bytes = ReadFile(dir / table);
    const auto fields = tables::ParseTable(bytes)->schema.size();
    tables::PatchU32(bytes, tables::RecordCountOffset(fields), 0);
    const auto broken = DumpTable(bytes, table, DumpFormat::kText, code_page);
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.status().message().find(": expected a record count of"), std::string::npos)
        << broken.status().message();
  }
}

}  // namespace
}  // namespace cvdtool
