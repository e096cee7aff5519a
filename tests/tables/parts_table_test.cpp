/*
 * Checks how PartsTableBuilder writes DOCPARTS.CVD: a 121-byte header, one record per piece as it
 * is added, and last the record count, patched into the header by Finish(). WriteParts() drives
 * the builder as a build does and takes ids from a PartsIdCounter that the caller keeps, which is
 * how numbering runs on from one build to the next. The builder tests call Add(), Finish() and
 * Abandon() directly to see what the file holds at each stage and which error is reported. Faults
 * are injected through the fake services.
 */
#include "tables/parts_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "tables/coding.h"
#include "tables/pieces.h"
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

constexpr char kPath[] = "/cwd/DOCPARTS.CVD";

// One document of a build: its id and its pieces' bytes.
struct Document {
  std::string doc_id;
  // A piece's index in this vector becomes its PART_ID.
  std::vector<Bytes> pieces;
};

// One build as the pipeline drives it: the records of each document, then Finish().
base::Status WriteParts(test_support::FakeServices& fake, const std::vector<Document>& documents,
                        PartsIdCounter& counter) {
  // The file system from services() is the one that injected faults act on; the tests read the
  // results from fake.files.
  platform::FileSystem& files = fake.services().files;
  auto file = files.Create(kPath);
  if (!file.ok()) return file.status();
  PartsTableBuilder builder(std::move(*file), fake.services().code_page);
  for (const Document& document : documents) {
    for (std::size_t k = 0; k < document.pieces.size(); ++k) {
      builder.Add(
          {counter.next, document.doc_id, static_cast<std::int32_t>(k), document.pieces[k]});
      // The status is checked before the counter moves, so a piece that could not be written does
      // not use up an id.
      if (!builder.status().ok()) return builder.status();
      ++counter.next;
    }
  }
  return builder.Finish();
}

TEST(PartsTableTest, OnePieceMatchesTheGoldenFile) {
  test_support::FakeServices fake;
  PartsIdCounter counter;
  ASSERT_THAT(WriteParts(fake, {{"20000715143005000", {Hex("48 69 0D 00")}}}, counter), IsOk());

  const Bytes written = *fake.files.GetFile(kPath);
  EXPECT_TRUE(BytesEqual(test_support::ReadTestData("docparts_hi/expected/DOCPARTS.CVD"), written));
  ASSERT_EQ(written.size(), 121u + 56u);
  // After the field count, 4, the fields take 10, 24, 10 and 11 bytes, which makes a record of 56.
  // The piece data gets one more closing zero: the four bytes 48 69 0D 00 are stored with a length
  // of 5.
  EXPECT_TRUE(BytesEqual(Hex("04; 00 01 04 00 00 00, 00 00 00 00;"
                             "01 02 12 00 00 00, 32 30 30 30 30 37 31 35 31 34 33 30 30 35 30 30 "
                             "30 00; 02 01 04 00 00 00, 00 00 00 00; 1E 03 05 00 00 00, 48 69 0D "
                             "00 00"),
                         std::span(written).subspan(121)));
  ReadBack(written);
}

// Two documents cut as the build cuts them: notes.txt into two pieces, memo.txt into one.
TEST(PartsTableTest, SeveralPiecesMatchTheGoldenFile) {
  test_support::FakeServices fake;
  std::vector<Document> documents;
  for (const auto& [name, doc_id] :
       {std::pair{"notes.txt", "20000715143005000"}, std::pair{"memo.txt", "20000715143005001"}}) {
    SCOPED_TRACE(name);
    const std::string path = std::string("/docs/") + name;
    fake.files.PutFile(path, test_support::ReadTestData(std::string("build_document_set/") + name));
    auto file = OpenDocument(fake.files, path);
    ASSERT_THAT(file, IsOk());
    PieceReader reader(**file);
    Document document{doc_id, {}};
    Bytes piece;
    while (true) {
      auto size = reader.Next(&piece);
      ASSERT_THAT(size, IsOk());
      // A size of 0 means the document has ended. It is tested before push_back(), or an extra
      // piece would be recorded.
      if (*size == 0) break;
      document.pieces.push_back(piece);
    }
    documents.push_back(std::move(document));
  }
  // Without a document of two pieces, the golden file would not show PART_ID rising within a
  // document.
  ASSERT_EQ(documents[0].pieces.size(), 2u);

  PartsIdCounter counter;
  ASSERT_THAT(WriteParts(fake, documents, counter), IsOk());
  const Bytes written = *fake.files.GetFile(kPath);
  EXPECT_TRUE(
      BytesEqual(test_support::ReadTestData("build_document_set/expected/DOCPARTS.CVD"), written));
  EXPECT_EQ(ReadBack(written).record_count, 3);
}

TEST(PartsTableTest, CounterContinuesAcrossBuilds) {
  test_support::FakeServices fake;
  const Bytes piece = test_support::ToBytes("piece");
  PartsIdCounter counter;
  ASSERT_THAT(WriteParts(fake,
                         {{"20000715143005000", {piece, piece, piece}},
                          {"20000715143005001", {piece, piece}}},
                         counter),
              IsOk());
  Table first = ReadBack(*fake.files.GetFile(kPath));
  ASSERT_EQ(first.record_count, 5);
  ASSERT_EQ(first.records.size(), 5u);
  // PART_ID restarts with each document while DOCPARTS_ID runs on, so record 3, the second
  // document's first piece, has DOCPARTS_ID 3 and PART_ID 0.
  const std::int32_t part_ids[] = {0, 1, 2, 0, 1};
  for (std::size_t r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Int(first, r, "DOCPARTS_ID"), static_cast<std::int32_t>(r));
    EXPECT_EQ(Int(first, r, "PART_ID"), part_ids[r]);
    EXPECT_EQ(Text(first, r, "DOC_ID"), r < 3 ? "20000715143005000" : "20000715143005001");
    EXPECT_EQ(Text(first, r, "PART_DATA"), "piece");
  }

  ASSERT_THAT(WriteParts(fake, {{"20000715150000000", {piece}}}, counter), IsOk());
  Table second = ReadBack(*fake.files.GetFile(kPath));
  ASSERT_EQ(second.records.size(), 1u);
  // The first build used ids 0 to 4, so this one starts at 5 and leaves the counter at 6. The file
  // was created anew and holds the new record alone.
  EXPECT_EQ(Int(second, 0, "DOCPARTS_ID"), 5);
  EXPECT_EQ(Int(second, 0, "PART_ID"), 0);
  EXPECT_EQ(Text(second, 0, "DOC_ID"), "20000715150000000");
  EXPECT_EQ(counter.next, 6);

  // Another counter numbers from 0 again: nothing of the first one is shared.
  PartsIdCounter fresh;
  ASSERT_THAT(WriteParts(fake, {{"20000715150000000", {piece}}}, fresh), IsOk());
  EXPECT_EQ(Int(ReadBack(*fake.files.GetFile(kPath)), 0, "DOCPARTS_ID"), 0);
  EXPECT_EQ(counter.next, 6);
}

TEST(PartsTableTest, WithoutRecordsOnlyTheHeaderIsWritten) {
  test_support::FakeServices fake;
  PartsIdCounter counter;
  ASSERT_THAT(WriteParts(fake, {}, counter), IsOk());
  const Bytes written = *fake.files.GetFile(kPath);
  const Bytes golden = test_support::ReadTestData("docparts_hi/expected/DOCPARTS.CVD");
  ASSERT_GE(golden.size(), 117u);
  // The comparison stops at byte 117, where the four-byte record count begins: the golden file
  // counts one record and this one none. Those four bytes complete the 121-byte header.
  EXPECT_TRUE(BytesEqual(std::span(golden).first(117), std::span(written).first(117)));
  EXPECT_EQ(written.size(), 121u);
  EXPECT_EQ(ReadBack(written).record_count, 0);
}

// The count is written through the file the builder holds open, never by reopening its path;
// the records after the header stay as they were.
TEST(PartsTableBuilderTest, FinishPatchesTheCountThroughItsOwnFile) {
  test_support::FakeServices fake;
  fake.faulty_files.FailOn(test_support::FileCall::kOpenForUpdate, kPath);
  auto file = fake.files.Create(kPath);
  ASSERT_THAT(file, IsOk());
  PartsTableBuilder builder(std::move(*file), fake.services().code_page);
  const Bytes piece = test_support::ToBytes("piece");
  for (std::int32_t k = 0; k < 3; ++k) builder.Add({40 + k, "20000715143005000", k, piece});
  EXPECT_EQ(builder.record_count(), 3);
  const Bytes before = *fake.files.GetFile(kPath);
  ASSERT_THAT(builder.Finish(), IsOk());
  Bytes expected = before;
  // The snapshot was taken before Finish(), so patching 3 into its count must give the finished
  // file exactly. A changed record or an appended byte would make the two differ.
  PatchU32(expected, 117, 3);
  EXPECT_TRUE(BytesEqual(expected, *fake.files.GetFile(kPath)));
  // The builder stores the ids it is given, here 40 to 42, and does not number records itself.
  EXPECT_EQ(Int(ReadBack(expected), 2, "DOCPARTS_ID"), 42);
}

// Where the file fails: the first error is the one Finish() returns, and the records after it
// are neither written nor counted.
TEST(PartsTableBuilderTest, TheFirstErrorSticks) {
  struct Case {
    const char* name;
    std::size_t fail_after_bytes;  // of all writes
    bool fail_close;
    // Records counted before Finish() is called.
    std::int32_t counted;
  };
  // A record with a 40-byte piece takes 1 + 10 + 24 + 10 + 47 = 92 bytes, so the first ends at 213
  // and the second at 305. The limit of 251 falls inside the second, which leaves one counted. A
  // limit of 50 already cuts the header, so nothing is counted.
  const Case cases[] = {
      {"header", 50, false, 0},
      {"second record", 121 + 60 + 70, false, 1},
      {"close", std::numeric_limits<std::size_t>::max(), true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeServices fake;
    fake.faulty_files.FailWritesAfter(c.fail_after_bytes);
    if (c.fail_close) fake.faulty_files.FailOn(test_support::FileCall::kClose, kPath);
    auto file = fake.services().files.Create(kPath);
    ASSERT_THAT(file, IsOk());
    PartsTableBuilder builder(std::move(*file), fake.services().code_page);
    for (std::int32_t k = 0; k < 3; ++k) builder.Add({k, "20000715143005000", k, Bytes(40, 'x')});
    EXPECT_EQ(builder.record_count(), c.counted);
    // A write error shows in status() at once, but a failing close cannot show until Finish()
    // closes the file. The status is therefore still good here exactly when fail_close is set.
    EXPECT_EQ(builder.status().ok(), c.fail_close);
    if (!c.fail_close) {
      const std::size_t written = fake.files.GetFile(kPath)->size();
      builder.Add({9, "20000715143005000", 9, Bytes(40, 'y')});
      EXPECT_EQ(fake.files.GetFile(kPath)->size(), written);
    }
    EXPECT_THAT(builder.Finish(), StatusIs(base::StatusCode::kIoError, HasSubstr(kPath)));
  }
}

TEST(PartsTableBuilderTest, AbandonLeavesTheCountAtZero) {
  test_support::FakeServices fake;
  auto file = fake.files.Create(kPath);
  ASSERT_THAT(file, IsOk());
  {
    // The inner scope destroys the builder before the file is read, so the check also covers its
    // destructor: it must not write the count either.
    PartsTableBuilder builder(std::move(*file), fake.services().code_page);
    builder.Add({0, "20000715143005000", 0, test_support::ToBytes("piece")});
    builder.Abandon();
    EXPECT_THAT(builder.status(), IsOk());
  }
  const Bytes written = *fake.files.GetFile(kPath);
  ASSERT_GT(written.size(), 121u);  // the record is there, uncounted
  EXPECT_TRUE(BytesEqual(Hex("00 00 00 00"), std::span(written).subspan(117, 4)));
}

TEST(PartsTableTest, AFullDiskNamesTheFile) {
  test_support::FakeServices fake;
  // The header and this record need 121 + 552 bytes, so the limit of 300 is reached inside the
  // record and the error comes from Add(), before Finish().
  fake.faulty_files.FailWritesAfter(300);
  PartsIdCounter counter;
  EXPECT_THAT(WriteParts(fake, {{"20000715143005000", {Bytes(500, 'x')}}}, counter),
              StatusIs(base::StatusCode::kIoError, HasSubstr(kPath)));
}

}  // namespace
}  // namespace tables
