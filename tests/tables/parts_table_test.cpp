#include "tables/parts_table.h"

#include <gtest/gtest.h>

#include "tables/pieces.h"
#include "tables/table_writer.h"
#include "tests/support/fakes.h"
#include "tests/support/table_checks.h"

namespace tables {
namespace {

using fakes::BytesEqual;
using fakes::Hex;
using tables_test::Int;
using tables_test::ReadBack;
using tables_test::Text;

constexpr char kPath[] = "/cwd/DOCPARTS.CVD";

// One build as the pipeline drives it: header, the records of each document, close, patch.
// `documents` holds each document's piece files.
platform::Status WriteParts(fakes::FakeServices& fake,
                            const std::vector<std::vector<std::string>>& documents,
                            const std::string& stamp) {
  auto file = fake.files.Create(kPath);
  if (!file.ok()) return file.status();
  platform::Status s = WritePartsTableHeader(**file, fake.services().code_page);
  if (!s.ok()) return s;
  std::int32_t total = 0;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    std::string index = std::to_string(i);
    s = WritePartRecords(**file, documents[i], stamp + std::string(3 - index.size(), '0') + index,
                         fake.services());
    if (!s.ok()) return s;
    total += static_cast<std::int32_t>(documents[i].size());
  }
  s = (*file)->Close();
  if (!s.ok()) return s;
  return PatchRecordCount(fake.files, kPath, total);
}

TEST(PartsTableTest, OnePieceMatchesTheGoldenFile) {
  fakes::FakeServices fake;
  fake.files.PutFile("/cwd/DOCPARTS.CVD-0", Hex("48 69 0D 00"));
  PartsIdCounter() = 0;
  ASSERT_TRUE(WriteParts(fake, {{"/cwd/DOCPARTS.CVD-0"}}, "20000715143005").ok());

  const Bytes written = *fake.files.GetFile(kPath);
  EXPECT_TRUE(BytesEqual(tables_test::ReadTestData("docparts_hi/expected/DOCPARTS.CVD"), written));
  ASSERT_EQ(written.size(), 121u + 56u);
  EXPECT_TRUE(BytesEqual(Hex("04; 00 01 04 00 00 00, 00 00 00 00;"
                             "01 02 12 00 00 00, 32 30 30 30 30 37 31 35 31 34 33 30 30 35 30 30 "
                             "30 00; 02 01 04 00 00 00, 00 00 00 00; 1E 03 05 00 00 00, 48 69 0D "
                             "00 00"),
                         std::span(written).subspan(121)));
  ReadBack(written);
}

TEST(PartsTableTest, CounterContinuesAcrossBuilds) {
  fakes::FakeServices fake;
  for (int k = 0; k < 3; ++k) fake.files.PutFile("/p-" + std::to_string(k), "piece");
  PartsIdCounter() = 0;
  ASSERT_TRUE(
      WriteParts(fake, {{"/p-0", "/p-1", "/p-2"}, {"/p-0", "/p-1"}}, "20000715143005").ok());
  Table first = ReadBack(*fake.files.GetFile(kPath));
  ASSERT_EQ(first.record_count, 5);
  ASSERT_EQ(first.records.size(), 5u);
  const std::int32_t part_ids[] = {0, 1, 2, 0, 1};
  for (std::size_t r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Int(first, r, "DOCPARTS_ID"), static_cast<std::int32_t>(r));
    EXPECT_EQ(Int(first, r, "PART_ID"), part_ids[r]);
    EXPECT_EQ(Text(first, r, "DOC_ID"), r < 3 ? "20000715143005000" : "20000715143005001");
    EXPECT_EQ(Text(first, r, "PART_DATA"), "piece");
  }

  ASSERT_TRUE(WriteParts(fake, {{"/p-0"}}, "20000715150000").ok());
  Table second = ReadBack(*fake.files.GetFile(kPath));
  ASSERT_EQ(second.records.size(), 1u);
  EXPECT_EQ(Int(second, 0, "DOCPARTS_ID"), 5);
  EXPECT_EQ(Int(second, 0, "PART_ID"), 0);
  EXPECT_EQ(PartsIdCounter(), 6);
}

TEST(PartsTableTest, WithoutRecordsOnlyTheHeaderIsWritten) {
  fakes::FakeServices fake;
  ASSERT_TRUE(WriteParts(fake, {}, "20000715143005").ok());
  const Bytes written = *fake.files.GetFile(kPath);
  const Bytes golden = tables_test::ReadTestData("docparts_hi/expected/DOCPARTS.CVD");
  ASSERT_GE(golden.size(), 117u);
  EXPECT_TRUE(BytesEqual(std::span(golden).first(117), std::span(written).first(117)));
  EXPECT_EQ(written.size(), 121u);
  EXPECT_EQ(ReadBack(written).record_count, 0);
}

TEST(PartsTableTest, FailuresNameTheFile) {
  {
    SCOPED_TRACE("missing piece file");
    fakes::FakeServices fake;
    const platform::Status s = WriteParts(fake, {{"/gone-0"}}, "20000715143005");
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("/gone-0"), std::string::npos);
  }
  {
    SCOPED_TRACE("disk full");
    fakes::FakeServices fake;
    fake.files.PutFile("/p-0", Bytes(500, 'x'));
    fake.files.FailWritesAfter(300);
    const platform::Status s = WriteParts(fake, {{"/p-0"}}, "20000715143005");
    EXPECT_EQ(s.code(), platform::StatusCode::kIoError);
    EXPECT_NE(s.message().find(kPath), std::string::npos);
  }
}

}  // namespace
}  // namespace tables
