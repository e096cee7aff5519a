/*
 * Checks the whole build, from a batch of documents to finished tables, against in-memory fakes.
 * Documents go into the fake file system, BuildDatabase runs over them, and the tests read back
 * what it left: tables, message boxes, status texts, launcher starts, pauses and calls to the list
 * view. An interactive build writes under temporary names, renames the tables and starts a program
 * for each; the batch modes write to the current directory without status texts or starts. Part
 * numbers come from a counter that outlives one build. Failures are planted in the fakes before
 * the build runs.
 */
#include "pipeline/build_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "pipeline/document_list_view.h"
#include "tables/parts_table.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/table_checks.h"

namespace pipeline {
namespace {

using base::StatusCode;
using platform::MessageIcon;
using test_support::Int;
using test_support::IsOk;
using test_support::MemFileSystem;
using test_support::RecordingMessages;
using test_support::StatusIs;
using test_support::Text;
using Box = RecordingMessages::Box;
// The launcher's record of one start (its type name is hidden by FakeLauncher::Start()).
using Start =
    std::decay_t<decltype(std::declval<test_support::FakeLauncher&>().starts())>::value_type;
using Strings = std::vector<std::string>;

// The fake clock's time, 15 July 2000 14:30:05, as the build puts it at the start of each DOC_ID.
// The expected ids below depend on the clock standing at this second.
constexpr char kStamp[] = "20000715143005";
// Where the interactive build writes its tables until all of them are complete.
constexpr char kTempParts[] = "/tmp/marvok/4242/.DOCPARTS.CVD.marvok-tmp";
constexpr char kTempDocs[] = "/tmp/marvok/4242/.DOCS.CVD.marvok-tmp";
constexpr char kTempDocSet[] = "/tmp/marvok/4242/.DOCSET.CVD.marvok-tmp";
constexpr char kTemp[] = "/tmp/marvok/4242/";  // this process's own folder

// `bytes` bytes of 100-byte lines: 25,000 bytes cut into 3 pieces, 15,000 into 2.
std::string Lines(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += std::string(99, 'x') + "\n";
  // The loop may overshoot by up to 99 bytes. A multiple of 100 needs no cut and still ends in an
  // LF.
  text.resize(bytes);
  return text;
}

// The window's list: the registered sizes in decimal, as its cells show them, and the total since
// the last reset, as its label shows it.
class RecordingListView : public DocumentListView {
 public:
  // Zeroes the total but keeps cells, events and progress, so a test that builds twice has to
  // clear those itself to see the second build alone.
  void ResetRegisteredSizes() override {
    events.push_back("reset");
    registered_total = 0;
  }
  void ShowRegisteredSize(std::size_t index, std::int32_t size) override {
    cells.emplace_back(index, std::to_string(size));
    events.push_back(std::to_string(index) + " registers " + std::to_string(size));
    registered_total += size;
    // Runs last, once the cell is recorded, so a callback that cancels the build still leaves this
    // cell in the lists. The check is needed because calling an empty std::function throws.
    if (on_cell) on_cell();
  }
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
    progress.emplace_back(done, total);
  }
  std::vector<std::pair<std::size_t, std::string>> cells;
  Strings events;
  std::int64_t registered_total = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  std::function<void()> on_cell;  // runs after each cell, while the build goes on
};

class BuildDatabaseTest : public ::testing::Test {
 protected:
  // Starts from an interactive build without compression; a test of another mode or of compression
  // changes state_ before it builds.
  BuildDatabaseTest() {
    state_.mode = RunMode::kInteractive;
    state_.compress = false;
    state_.list_view = &list_view_;
  }

  // Puts each document at /docs/<name> and makes a batch of them, titled T0, T1, ...
  DocumentBatch Batch(const std::vector<std::pair<std::string, std::string>>& documents) {
    DocumentBatch batch;
    for (const auto& [name, text] : documents) {
      const std::string path = "/docs/" + name;
      if (text != "<none>") fake_.files.PutFile(path, text);
      const std::string number = std::to_string(batch.size());
      batch.push_back({path, "T" + number, "D" + number});
    }
    return batch;
  }

  // Reads a table back from the fake file system. A missing file is recorded as a failure and
  // gives an empty table, so assert the number of records before indexing into it.
  tables::Table Table(const std::string& path) {
    const std::optional<platform::Bytes> bytes = fake_.files.GetFile(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes ? test_support::ReadBack(*bytes) : tables::Table{};
  }

  // Every file that is not a document: tables and left-over pieces.
  Strings Outputs() const { return fake_.files.OutputPaths(); }

  test_support::FakeServices fake_;
  AppState state_;
  tables::PartsIdCounter parts_ids_;  // one for all the builds of a test, as a process keeps it
  RecordingListView list_view_;
};

TEST_F(BuildDatabaseTest, ProgressCountsTheSourceBytesOfThePiecesWritten) {
  ASSERT_THAT(BuildDatabase(Batch({{"a.txt", Lines(25'000)}, {"b.txt", "B\n"}}), state_, parts_ids_,
                            fake_.services()),
              IsOk());
  // a.txt's three pieces one by one (the pieces hold 10,200 cut bytes each, cut at an LF), then
  // b.txt whole.
  using Progress = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  // The total is 25,000 + 2. A piece of 102 whole lines makes 10,200 bytes, two make 20,400, and
  // the third holds the last 4,600.
  EXPECT_EQ(
      list_view_.progress,
      (Progress{
          {0, 25'002}, {10'200, 25'002}, {20'400, 25'002}, {25'000, 25'002}, {25'002, 25'002}}));
}

TEST_F(BuildDatabaseTest, ProgressOfALongDocumentShowsAboutTwoHundredSteps) {
  ASSERT_THAT(
      BuildDatabase(Batch({{"a.txt", Lines(10'000'000)}}), state_, parts_ids_, fake_.services()),
      IsOk());
  const auto& progress = list_view_.progress;
  ASSERT_GE(progress.size(), 150u);
  // At 10,200 bytes a piece the document has 981 pieces, so at most 202 reports means that several
  // pieces share one report.
  EXPECT_LE(progress.size(), 202u);
  EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{10'000'000}, std::uint64_t{10'000'000}));
  // Strictly rising, so no report repeats the one before it.
  for (std::size_t k = 1; k < progress.size(); ++k)
    EXPECT_LT(progress[k - 1].first, progress[k].first);
}

// With ConvertUtf8, a UTF-8 document is cut and registered in CP949, and the progress still counts
// the file's bytes to the end; without it, the bytes are registered as they are.
TEST_F(BuildDatabaseTest, AUtf8DocumentIsRegisteredInTheCodePage) {
  const std::string text = "가나다\n";  // 10 bytes of UTF-8, 7 of CP949
  for (const bool convert : {true, false}) {
    SCOPED_TRACE(convert);
    state_.convert_utf8 = convert;
    // The list view keeps its entries from build to build; without clearing, the second pass would
    // still hold the first one's cell.
    list_view_.cells.clear();
    list_view_.progress.clear();
    ASSERT_THAT(BuildDatabase(Batch({{"k.txt", text}}), state_, parts_ids_, fake_.services()),
                IsOk());
    const std::string data = Text(Table(state_.doc_parts_path), 0, "PART_DATA");
    // CP949 takes two bytes for each of the three syllables, and the LF has become a CR. The
    // closing zero is added as a char, since one inside the literal would be lost on conversion to
    // std::string.
    EXPECT_EQ(data, std::string(convert ? "\xB0\xA1\xB3\xAA\xB4\xD9\r" : "가나다\r") + '\0');
    // The registered size: the cut bytes and the closing zero.
    EXPECT_EQ(list_view_.cells,
              (std::vector<std::pair<std::size_t, std::string>>{{0, convert ? "8" : "11"}}));
    ASSERT_FALSE(list_view_.progress.empty());
    // Progress is counted in bytes of the file, 10 in either pass, although the converted text has
    // only 7.
    EXPECT_EQ(list_view_.progress.back(), std::make_pair(std::uint64_t{10}, std::uint64_t{10}));
  }
}

TEST_F(BuildDatabaseTest, AStoppedBuildEndsAtTheNextDocumentAndLeavesNoTable) {
  BuildControl control;
  // Stopped while the first document's size is shown: the second document is never read.
  list_view_.on_cell = [&control] { control.Cancel(); };
  EXPECT_THAT(BuildDatabase(Batch({{"a.txt", "A\n"}, {"b.txt", "B\n"}}), state_, parts_ids_,
                            fake_.services(), &control),
              StatusIs(StatusCode::kFailed));
  // One cell: the first document was registered, and the cancel took effect before the second was.
  EXPECT_EQ(list_view_.cells.size(), 1u);
  EXPECT_TRUE(Outputs().empty()) << Outputs()[0];
  // Cancelling gives the same kFailed status as an error; what tells them apart here is that no
  // message box is shown.
  EXPECT_TRUE(fake_.messages.boxes().empty());
  EXPECT_TRUE(fake_.launcher.starts().empty());

  // Stopped before it starts: nothing is made at all.
  list_view_.cells.clear();
  // The same control is passed again without a reset, as Cancel stays in force.
  EXPECT_THAT(
      BuildDatabase(Batch({{"a.txt", "A\n"}}), state_, parts_ids_, fake_.services(), &control),
      StatusIs(StatusCode::kFailed));
  EXPECT_TRUE(list_view_.cells.empty());
  EXPECT_TRUE(Outputs().empty());
}

TEST_F(BuildDatabaseTest, InteractiveBuildWritesTheTablesAndHandsThemOff) {
  const DocumentBatch batch = Batch({{"a.txt", Lines(25'000)}, {"b.txt", Lines(15'000)}});
  ASSERT_THAT(BuildDatabase(batch, state_, parts_ids_, fake_.services()), IsOk());

  EXPECT_EQ(state_.doc_parts_path, "/tmp/marvok/4242/DOCPARTS.CVD");
  EXPECT_EQ(state_.docs_path, "/tmp/marvok/4242/DOCS.CVD");
  EXPECT_EQ(state_.doc_set_path, "/tmp/marvok/4242/DOCSET.CVD");
  // doc_set_path is filled in even without a set, but no file is written there.
  EXPECT_EQ(Outputs(), (Strings{state_.doc_parts_path, state_.docs_path}));

  const tables::Table parts = Table(state_.doc_parts_path);
  EXPECT_EQ(parts.record_count, 5);
  // An ASSERT, because the loop below indexes these five records.
  ASSERT_EQ(parts.records.size(), 5u);
  for (std::size_t r = 0; r < 5; ++r) {
    // DOCPARTS_ID runs on over the whole table while PART_ID restarts with each document: record 3
    // has DOCPARTS_ID 3, a DOC_ID ending in 001 and PART_ID 0.
    EXPECT_EQ(Int(parts, r, "DOCPARTS_ID"), static_cast<std::int32_t>(r));
    EXPECT_EQ(Text(parts, r, "DOC_ID"), std::string(kStamp) + (r < 3 ? "000" : "001"));
    EXPECT_EQ(Int(parts, r, "PART_ID"), static_cast<std::int32_t>(r < 3 ? r : r - 3));
  }
  const tables::Table docs = Table(state_.docs_path);
  ASSERT_EQ(docs.records.size(), 2u);
  EXPECT_EQ(Int(docs, 0, "NUM_PARTS"), 3);
  EXPECT_EQ(Int(docs, 1, "NUM_PARTS"), 2);
  EXPECT_EQ(Int(docs, 0, "DOC_SIZE"), 25'000);

  // The exact order matters: cutting and writing are announced once for each document, and the
  // documents table is begun only after the parts table's record count has been written.
  EXPECT_EQ(
      fake_.status.texts(),
      (Strings{"DOCPARTS.CVD를 만듭니다..", "CVD 파일 헤더를 작성합니다..",
               "/docs/a.txt 파일을 처리 중입니다..", "조각 문서로 나누고 있습니다..",
               "조각 문서를 CVD 파일에 기록하고 있습니다..", "/docs/b.txt 파일을 처리 중입니다..",
               "조각 문서로 나누고 있습니다..", "조각 문서를 CVD 파일에 기록하고 있습니다..",
               "전체 레코드의 수를 기록합니다..", "DOCS.CVD를 만듭니다..",
               "오토싱크를 준비합니다..", "완료.."}));
  // One start for each table written, with the parts table first.
  EXPECT_EQ(fake_.launcher.starts(), (std::vector<Start>{{"cvxinst", {state_.doc_parts_path}, {}},
                                                         {"cvxinst", {state_.docs_path}, {}}}));
  // One pause of 1.5 seconds goes with two starts; the test with a document set expects two pauses
  // for three.
  EXPECT_EQ(fake_.clock.sleeps(),
            std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1'500)});
  EXPECT_TRUE(fake_.messages.boxes().empty());

  using Cells = std::vector<std::pair<std::size_t, std::string>>;
  EXPECT_EQ(list_view_.cells, (Cells{{0, "25000"}, {1, "15000"}}));
  EXPECT_EQ(list_view_.registered_total, 40'000);
  // The reset comes before the first size, so the total counts this build alone: 25,000 + 15,000 =
  // 40,000.
  EXPECT_EQ(list_view_.events, (Strings{"reset", "0 registers 25000", "1 registers 15000"}));
}

TEST_F(BuildDatabaseTest, ACompressedBuildShowsEachPiecesCompression) {
  state_.compress = true;
  const DocumentBatch batch = Batch({{"a.txt", Lines(15'000)}, {"b.txt", "B\n"}});
  ASSERT_THAT(BuildDatabase(batch, state_, parts_ids_, fake_.services()), IsOk());
  // The compression text comes once for each piece, so twice for the 15,000 bytes of a.txt and
  // once for b.txt. The writing text still comes once for each document.
  EXPECT_EQ(
      fake_.status.texts(),
      (Strings{"DOCPARTS.CVD를 만듭니다..", "CVD 파일 헤더를 작성합니다..",
               "/docs/a.txt 파일을 처리 중입니다..", "조각 문서로 나누고 있습니다..",
               "조각 문서를 압축하고 있습니다..", "조각 문서를 압축하고 있습니다..",
               "조각 문서를 CVD 파일에 기록하고 있습니다..", "/docs/b.txt 파일을 처리 중입니다..",
               "조각 문서로 나누고 있습니다..", "조각 문서를 압축하고 있습니다..",
               "조각 문서를 CVD 파일에 기록하고 있습니다..", "전체 레코드의 수를 기록합니다..",
               "DOCS.CVD를 만듭니다..", "오토싱크를 준비합니다..", "완료.."}));
  EXPECT_EQ(fake_.compressor.calls().size(), 3u);
  EXPECT_TRUE(fake_.messages.boxes().empty());
  const tables::Table docs = Table(state_.docs_path);
  // Status 3 marks a compressed document that belongs to no set.
  EXPECT_EQ(Int(docs, 0, "DOC_STATUS"), 3);
  // The fake compressor's output is "Z:" and the piece: each piece counts 2 bytes more.
  EXPECT_EQ(Int(docs, 0, "DOC_SIZE"), 15'000 + 2 * 2);
}

// A list-file build of tests/data/build_document_set, byte for byte.
TEST_F(BuildDatabaseTest, ABuildWithADocumentSetMatchesTheGoldenFiles) {
  const std::string data = "build_document_set/";
  DocumentBatch batch{{"/docs/notes.txt", "Notes", ""}, {"/docs/memo.txt", "메모", "짧은 글"}};
  for (const BatchDocument& document : batch) {
    // substr(6) drops "/docs/", so the text for /docs/notes.txt is read from
    // build_document_set/notes.txt.
    fake_.files.PutFile(document.path, test_support::ReadTestData(data + document.path.substr(6)));
  }
  state_.mode = RunMode::kListFile;
  state_.doc_set_active = true;
  state_.doc_set_name = "묶음";
  state_.doc_set_id = "20000715142950999";
  ASSERT_THAT(BuildDatabase(batch, state_, parts_ids_, fake_.services()), IsOk());

  EXPECT_EQ(Outputs(), (Strings{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD"}));
  for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
    SCOPED_TRACE(table);
    EXPECT_TRUE(test_support::BytesEqual(test_support::ReadTestData(data + "expected/" + table),
                                         *fake_.files.GetFile("/cwd/" + std::string(table))));
  }
  // The counter holds the next free number: the build's three pieces took 0, 1 and 2.
  EXPECT_EQ(parts_ids_.next, 3);
}

TEST_F(BuildDatabaseTest, ADocumentSetAddsItsTableAndAThirdStart) {
  state_.doc_set_active = true;
  state_.doc_set_name = "Manuals";
  state_.doc_set_desc = "Two manuals";
  state_.doc_set_id = "20000715130509999";
  ASSERT_THAT(BuildDatabase(Batch({{"a.txt", "A\n"}, {"b.txt", "B\n"}}), state_, parts_ids_,
                            fake_.services()),
              IsOk());
  const tables::Table set = Table(state_.doc_set_path);
  // One record for each document in batch order, so record 1 belongs to the document numbered 001.
  ASSERT_EQ(set.records.size(), 2u);
  EXPECT_EQ(Text(set, 1, "DOC_ID"), std::string(kStamp) + "001");
  EXPECT_EQ(Text(set, 1, "DOCSET_ID"), "20000715130509999");
  // Two documents and the set's own record make three. The set has no pieces, so the parts table
  // stays at two.
  EXPECT_EQ(Table(state_.docs_path).records.size(), 3u);
  EXPECT_EQ(Table(state_.doc_parts_path).records.size(), 2u);
  EXPECT_EQ(fake_.launcher.starts(), (std::vector<Start>{{"cvxinst", {state_.doc_parts_path}, {}},
                                                         {"cvxinst", {state_.docs_path}, {}},
                                                         {"cvxinst", {state_.doc_set_path}, {}}}));
  EXPECT_EQ(fake_.clock.sleeps().size(), 2u);
  const Strings& texts = fake_.status.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "DOCSET.CVD를 만듭니다.."), texts.end());
}

TEST_F(BuildDatabaseTest, BatchModesWriteIntoTheCurrentDirectoryWithoutStatusOrHandOff) {
  for (RunMode mode : {RunMode::kCommandLine, RunMode::kListFile}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // New services, state and counter for each mode, so that the second pass cannot succeed on
    // files the first one left.
    test_support::FakeServices fake;
    fake.files.PutFile("/docs/a.txt", Lines(15'000));
    AppState state;
    tables::PartsIdCounter parts_ids;
    state.mode = mode;
    state.compress = true;  // the piece writer's own status texts stay silent too
    // With no view attached, the empty lists checked after the loop would prove nothing.
    state.list_view = &list_view_;
    const DocumentBatch batch{{"/docs/a.txt", "A", "D"}};
    ASSERT_THAT(BuildDatabase(batch, state, parts_ids, fake.services()), IsOk());
    EXPECT_EQ(state.doc_parts_path, "/cwd/DOCPARTS.CVD");
    ASSERT_TRUE(fake.files.HasFile("/cwd/DOCPARTS.CVD"));
    ASSERT_TRUE(fake.files.HasFile("/cwd/DOCS.CVD"));
    // 15,000 bytes are cut into 10,200 and 4,800, hence two records.
    EXPECT_EQ(test_support::ReadBack(*fake.files.GetFile("/cwd/DOCPARTS.CVD")).record_count, 2);
    EXPECT_FALSE(fake.compressor.calls().empty());
    EXPECT_TRUE(fake.status.texts().empty());
    EXPECT_TRUE(fake.launcher.starts().empty());
    EXPECT_TRUE(fake.clock.sleeps().empty());
    EXPECT_GT(Int(test_support::ReadBack(*fake.files.GetFile("/cwd/DOCS.CVD")), 0, "DOC_SIZE"), 0);
  }
  // The window's list learns nothing of a batch build, not even its start.
  EXPECT_TRUE(list_view_.events.empty());
  EXPECT_TRUE(list_view_.progress.empty());
}

TEST_F(BuildDatabaseTest, TheThousandthDocumentGetsAFourDigitIndex) {
  // The index is padded to at least three digits and never shortened, so 1000 takes four.
  EXPECT_EQ(DocumentIndexText(0), "000");
  EXPECT_EQ(DocumentIndexText(42), "042");
  EXPECT_EQ(DocumentIndexText(999), "999");
  EXPECT_EQ(DocumentIndexText(1000), "1000");

  std::vector<std::pair<std::string, std::string>> documents;
  // 0 to 1000 inclusive makes 1,001 documents, the fewest that reach a four-digit index.
  for (int i = 0; i <= 1000; ++i) documents.emplace_back(std::to_string(i) + ".txt", "x\n");
  state_.mode = RunMode::kCommandLine;
  ASSERT_THAT(BuildDatabase(Batch(documents), state_, parts_ids_, fake_.services()), IsOk());
  const tables::Table docs = Table(state_.docs_path);
  ASSERT_EQ(docs.records.size(), 1001u);
  EXPECT_EQ(Text(docs, 999, "DOC_ID"), std::string(kStamp) + "999");
  EXPECT_EQ(Text(docs, 1000, "DOC_ID"), std::string(kStamp) + "1000");
}

TEST(DocumentIdsTest, IdsAreTheTimestampAndANumber) {
  EXPECT_EQ(DocumentId("20000715143005", 7), "20000715143005007");
  EXPECT_EQ(DocumentId("20000715143005", 1234), "200007151430051234");
  // A set id is a timestamp with a fixed 999 at its end, which is also what the thousandth
  // document of the same second gets.
  EXPECT_EQ(DocumentSetId({2000, 7, 15, 14, 29, 50}), "20000715142950999");
}

TEST(DocumentIdsTest, TheSetIdMovesOnlyOffADocumentsId) {
  const struct {
    const char* name;
    std::string set_id;
    // Views of string literals, which live as long as the program.
    std::vector<std::string_view> documents;
    std::string expected;
  } cases[] = {
      {"free",
       "20000715143005999",
       {"20000715143005000", "20000715143005998"},
       "20000715143005999"},
      {"free beside a fourth digit",
       "20000715143005999",
       {"200007151430051000"},
       "20000715143005999"},
      {"document 999's",
       "20000715143005999",
       {"20000715143005999", "20000715143005000"},
       "20000715143006999"},
      {"the next second taken too",
       "20000715143005999",
       {"20000715143006999", "20000715143005999"},
       "20000715143007999"},
      {"at a year's end", "19991231235959999", {"19991231235959999"}, "20000101000000999"},
      {"on a leap day", "20000228235959999", {"20000228235959999"}, "20000229000000999"},
      {"the last second of 9999", "99991231235959999", {"99991231235959999"}, "99991231235958999"},
      {"no set id of ours", "20000715143005", {"20000715143005"}, "20000715143005"},
  };
  // The id moves one second at a time until no document has it: with seconds 05 and 06 both taken
  // it becomes 07. The calendar carries, so the last second of 1999 leads to 1 January 2000, and
  // 28 February 2000 to the 29th. From the last second of 9999, after which no four-digit year is
  // left, it steps back to second 58. An id without the 999 ending comes back unchanged, even when
  // a document has the same one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FreeDocumentSetId(c.set_id, c.documents), c.expected);
  }
}

// A set made in the build's own second would share document 999's DOC_ID; it takes the next.
TEST_F(BuildDatabaseTest, EveryDocIdOfABuildWithAThousandDocumentsAndASetIsItsOwn) {
  std::vector<std::pair<std::string, std::string>> documents;
  for (int i = 0; i <= 1000; ++i) documents.emplace_back(std::to_string(i) + ".txt", "x\n");
  state_.mode = RunMode::kListFile;
  state_.doc_set_active = true;
  state_.doc_set_name = "Set";
  state_.doc_set_id = DocumentSetId(fake_.clock.Now());
  // Makes sure that the clash is really set up: document 999 of this build gets this very id.
  ASSERT_EQ(state_.doc_set_id, std::string(kStamp) + "999");
  ASSERT_THAT(BuildDatabase(Batch(documents), state_, parts_ids_, fake_.services()), IsOk());
  const tables::Table docs = Table(state_.docs_path);
  // 1,001 documents and then the set record, which is therefore at index 1001.
  ASSERT_EQ(docs.records.size(), 1002u);
  EXPECT_EQ(Text(docs, 999, "DOC_ID"), std::string(kStamp) + "999");
  EXPECT_EQ(Text(docs, 1001, "DOC_ID"), "20000715143006999");
  const tables::Table set = Table(state_.doc_set_path);
  ASSERT_EQ(set.records.size(), 1001u);
  // The moved id has to reach the set table as well as the documents table, or the set's entries
  // would point to document 999. The first and last records stand for the rest.
  EXPECT_EQ(Text(set, 0, "DOCSET_ID"), "20000715143006999");
  EXPECT_EQ(Text(set, 1000, "DOCSET_ID"), "20000715143006999");
}

TEST_F(BuildDatabaseTest, ASecondBuildReplacesTheFirstAndContinuesThePartNumbers) {
  const DocumentBatch batch = Batch({{"a.txt", Lines(25'000)}, {"b.txt", Lines(15'000)}});
  ASSERT_THAT(BuildDatabase(batch, state_, parts_ids_, fake_.services()), IsOk());
  // A copy, since the list is cleared before the second build.
  const Strings first_events = list_view_.events;
  list_view_.events.clear();
  // The log goes on growing over both builds; its length here marks where the second one's entries
  // begin.
  const std::size_t first_log = fake_.files.log().size();
  ASSERT_THAT(BuildDatabase(batch, state_, parts_ids_, fake_.services()), IsOk());

  EXPECT_EQ(list_view_.events, first_events);  // the same sizes, after a reset of their own
  EXPECT_EQ(list_view_.registered_total, 40'000);
  const Strings second_log(fake_.files.log().begin() + static_cast<std::ptrdiff_t>(first_log),
                           fake_.files.log().end());
  ASSERT_GE(second_log.size(), 3u);
  // The first build's tables are never deleted: the second one's are renamed over them.
  EXPECT_EQ(second_log[0], "create /tmp/marvok/4242/.DOCPARTS.CVD.marvok-tmp");
  for (const std::string& entry : second_log) EXPECT_FALSE(entry.starts_with("delete ")) << entry;
  EXPECT_NE(std::find(second_log.begin(), second_log.end(),
                      "rename /tmp/marvok/4242/.DOCS.CVD.marvok-tmp -> /tmp/marvok/4242/DOCS.CVD"),
            second_log.end());
  const tables::Table parts = Table(state_.doc_parts_path);
  ASSERT_EQ(parts.records.size(), 5u);
  // The first build used 0 to 4 and the counter was kept, so the second runs from 5 to 9.
  EXPECT_EQ(Int(parts, 0, "DOCPARTS_ID"), 5);
  EXPECT_EQ(Int(parts, 4, "DOCPARTS_ID"), 9);
}

TEST_F(BuildDatabaseTest, AnUnreadableDocumentStopsTheBuildAndLeavesNothing) {
  for (const char* second : {"", "<none>"}) {  // empty, then missing
    SCOPED_TRACE(second);
    test_support::FakeServices fake;
    AppState state;
    tables::PartsIdCounter parts_ids;
    state.compress = false;
    fake.files.PutFile("/docs/a.txt", Lines(15'000));
    if (std::string(second) != "<none>") fake.files.PutFile("/docs/b.txt", second);
    fake.files.PutFile("/docs/c.txt", "C\n");
    // An older table at a final path, to show that a build which fails early leaves it alone.
    fake.files.PutFile("/tmp/marvok/4242/DOCS.CVD", "older");
    const DocumentBatch batch{
        {"/docs/a.txt", "A", ""}, {"/docs/b.txt", "B", ""}, {"/docs/c.txt", "C", ""}};

    EXPECT_THAT(BuildDatabase(batch, state, parts_ids, fake.services()),
                StatusIs(StatusCode::kFailed));
    // The reason follows on a line of its own.
    const std::string reason =
        std::string(second) == "<none>" ? "No such file or directory" : "문서가 비어 있습니다";
    // A document that cannot be read gives a single box, titled "Marvok" where the other failure
    // tests expect "에러 발생".
    EXPECT_EQ(fake.messages.boxes(),
              (std::vector<Box>{{"/docs/b.txt을(를) 읽지 못했습니다.\r\n" + reason, "Marvok",
                                 MessageIcon::kStop}}));
    // Gone: the partial DOCPARTS.CVD and the pieces; the older DOCS.CVD stays as it was.
    EXPECT_EQ(fake.files.OutputPaths(), Strings{"/tmp/marvok/4242/DOCS.CVD"});
    EXPECT_EQ(fake.files.GetFile("/tmp/marvok/4242/DOCS.CVD"), test_support::ToBytes("older"));
    EXPECT_TRUE(fake.launcher.starts().empty());
    const Strings& texts = fake.status.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "실패..");
    // Nothing after an unreadable document is tried, unlike in the next two tests, where a
    // document fails while it is compressed or cut.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "/docs/c.txt 파일을 처리 중입니다.."),
              texts.end());
  }
}

TEST_F(BuildDatabaseTest, AFailedDocumentIsReportedTheOthersAreTriedAndNothingIsWritten) {
  state_.compress = true;
  const DocumentBatch batch = Batch({{"a.txt", "A\n"}, {"b.txt", Lines(15'000)}, {"c.txt", "C\n"}});
  // Scripted answers are used in call order: the only piece of a.txt takes this one, and the
  // failure that follows meets b.txt.
  fake_.compressor.Script(5, test_support::ToBytes("Z:A\r\0"));
  fake_.compressor.ScriptFailure();  // the first piece of b.txt

  EXPECT_THAT(BuildDatabase(batch, state_, parts_ids_, fake_.services()),
              StatusIs(StatusCode::kFailed));
  // Two boxes for one failure: first the compressor's reason with the length of the piece, then
  // the document it belongs to.
  EXPECT_EQ(fake_.messages.boxes(),
            (std::vector<Box>{{"압축 실패: 압축기가 조각 문서를 압축하지 못했습니다 (압축기가 "
                               "10200바이트 조각에서 실패했습니다).",
                               "에러 발생", MessageIcon::kStop},
                              {"/docs/b.txt 문서 생성 실패", "에러 발생", MessageIcon::kStop}}));
  // One call for each document: after its first piece failed, the second piece of b.txt was not
  // tried.
  EXPECT_EQ(fake_.compressor.calls().size(), 3u);  // c.txt was still cut and compressed
  EXPECT_TRUE(Outputs().empty());                  // no table, no temporary file
  EXPECT_TRUE(fake_.launcher.starts().empty());
  EXPECT_EQ(fake_.status.texts().back(), "실패..");
}

TEST_F(BuildDatabaseTest, ADocumentTooLargeToCutFailsAndTheOthersAreTried) {
  MemFileSystem& files = fake_.files;
  files.PutFile("/docs/a.txt", "A\n");
  files.PutFile("/docs/huge.txt", "x");
  // The file holds one byte and only reports this length, the largest signed 32-bit value, so the
  // limit is tested without two gigabytes of data.
  files.ReportLength("/docs/huge.txt", 2'147'483'647);  // one byte more than a document may have
  files.PutFile("/docs/c.txt", "C\n");
  const DocumentBatch batch{
      {"/docs/a.txt", "A", ""}, {"/docs/huge.txt", "H", ""}, {"/docs/c.txt", "C", ""}};

  EXPECT_THAT(BuildDatabase(batch, state_, parts_ids_, fake_.services()),
              StatusIs(StatusCode::kFailed));
  const std::vector<Box>& boxes = fake_.messages.boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), (Box{"/docs/huge.txt 문서 생성 실패", "에러 발생", MessageIcon::kStop}));
  // How many boxes come before the last one is left open, but each must carry the error title.
  for (const Box& box : boxes) EXPECT_EQ(box.title, "에러 발생") << box.text;
  const Strings& texts = fake_.status.texts();
  // A document that fails does not end the pass over the batch, yet it fails the build, and no
  // table is kept.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "/docs/c.txt 파일을 처리 중입니다.."),
            texts.end());
  EXPECT_EQ(texts.back(), "실패..");
  EXPECT_EQ(files.OutputPaths(), Strings{});
  EXPECT_TRUE(fake_.launcher.starts().empty());
}

TEST_F(BuildDatabaseTest, APartsStageFailureLeavesTheResultsOfTheOtherDocuments) {
  state_.compress = true;
  const DocumentBatch batch = Batch({{"a.txt", "A\n"}, {"b.txt", Lines(15'000)}, {"c.txt", "C\n"}});
  fake_.compressor.Script(5, test_support::ToBytes("Z:A\r\0"));
  fake_.compressor.ScriptFailure();
  BuildResults results;
  // Runs the parts stage alone, because BuildDatabase returns a status and no results for the
  // single documents.
  EXPECT_THAT(
      BuildPartsTable(batch, "/out/DOCPARTS.CVD", state_, parts_ids_, fake_.services(), results),
      StatusIs(StatusCode::kFailed));
  // One entry for each document, at its place in the batch. The failed one has an empty DOC_ID, no
  // parts and no size, and its number is not passed on, so c.txt stays 002.
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].doc_id, std::string(kStamp) + "000");
  EXPECT_EQ(results[1].doc_id, "");
  EXPECT_EQ(results[2].doc_id, std::string(kStamp) + "002");
  EXPECT_EQ(results[0].part_count, 1);
  EXPECT_EQ(results[1].part_count, 0);
  EXPECT_EQ(results[2].part_count, 1);
  // The length scripted for the one piece of a.txt.
  EXPECT_EQ(results[0].registered_size, 5);
  EXPECT_EQ(results[1].registered_size, 0);
  EXPECT_GT(results[2].registered_size, 0);
  // The window's total counts just the two documents that succeeded.
  EXPECT_EQ(list_view_.registered_total, 5 + results[2].registered_size);
}

TEST_F(BuildDatabaseTest, AFailedStartIsReportedAndTheNextStartFollows) {
  fake_.launcher.FailStartOf("/tmp/marvok/4242/DOCPARTS.CVD");
  EXPECT_THAT(BuildDatabase(Batch({{"a.txt", "A\n"}}), state_, parts_ids_, fake_.services()),
              StatusIs(StatusCode::kFailed));
  // The text that the window has always shown, then the system's reason.
  ASSERT_EQ(fake_.messages.boxes().size(), 1u);
  EXPECT_THAT(fake_.messages.boxes()[0].text,
              ::testing::AllOf(::testing::StartsWith("cvxinst /tmp/marvok/4242/DOCPARTS.CVD을(를) "
                                                     "실행하지 못했습니다. ("),
                               ::testing::EndsWith("No such file or directory)")));
  EXPECT_EQ(fake_.messages.boxes()[0].title, "에러 발생");
  EXPECT_EQ(fake_.messages.boxes()[0].icon, MessageIcon::kStop);
  // The launcher records the failed start too, so two entries mean that DOCS.CVD was started after
  // DOCPARTS.CVD had failed.
  EXPECT_EQ(fake_.launcher.starts().size(), 2u);
  // The pause is kept even when the start before it failed.
  EXPECT_EQ(fake_.clock.sleeps().size(), 1u);
  EXPECT_EQ(fake_.status.texts().back(), "실패..");
  EXPECT_EQ(Outputs(), (Strings{state_.doc_parts_path, state_.docs_path}));  // the tables are sound
}

TEST_F(BuildDatabaseTest, TableFileFailuresAreShownAndLeaveNoPartialOutput) {
  struct Case {
    std::string name;
    // Plants the failure in the fakes; it has to run before the build does.
    std::function<void(test_support::FakeServices&)> plant;
    Strings left;  // outputs that stay
  };
  const Case cases[] = {
      {"parts table cannot be created",
       [](test_support::FakeServices& fake) {
         fake.faulty_files.FailOn(test_support::FileCall::kCreate, kTempParts);
       },
       {}},
      {"parts table count cannot be patched",
       [](test_support::FakeServices& fake) {
         // The record count is filled in by a positioned write after the pieces are written, so
         // this failure comes late, and a nearly complete file has to be removed.
         fake.faulty_files.FailOn(test_support::FileCall::kWriteAt, kTempParts);
       },
       {}},
      {"parts table cannot be written",
       [](test_support::FakeServices& fake) {
         fake.faulty_files.FailOn(test_support::FileCall::kWrite, kTempParts);
       },
       {}},
      {"documents table cannot be created",
       [](test_support::FakeServices& fake) {
         fake.faulty_files.FailOn(test_support::FileCall::kCreate, kTempDocs);
       },
       {}},
      {"document-set table cannot be created",
       [](test_support::FakeServices& fake) {
         // No table is kept when one of them cannot be made, so the parts table has to go as well.
         fake.faulty_files.FailOn(test_support::FileCall::kCreate, kTempDocSet);
       },
       {}},
      {"parts table cannot be flushed",
       [](test_support::FakeServices& fake) {
         fake.faulty_files.FailOn(test_support::FileCall::kSync, kTempParts);
       },
       {}},
      {"old documents table cannot be replaced",
       [](test_support::FakeServices& fake) {
         fake.files.PutFile("/tmp/marvok/4242/DOCS.CVD", "older");
         // Tables get their final names one by one, parts first. When the rename of the documents
         // table fails, DOCPARTS.CVD is already in place and stays, the older DOCS.CVD is still
         // there, and no DOCSET.CVD appears.
         fake.faulty_files.FailOn(test_support::FileCall::kRename, kTempDocs);
       },
       {"/tmp/marvok/4242/DOCPARTS.CVD", "/tmp/marvok/4242/DOCS.CVD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeServices fake;
    tables::PartsIdCounter parts_ids;
    fake.files.PutFile("/docs/a.txt", Lines(25'000));
    c.plant(fake);
    AppState state;
    // The set is active in each case, so that the build needs all three tables and any of them can
    // be made to fail.
    state.doc_set_active = true;
    state.doc_set_name = "S";
    state.doc_set_desc = "D";
    state.doc_set_id = "20000715130509999";
    const DocumentBatch batch{{"/docs/a.txt", "A", "D"}};

    EXPECT_THAT(BuildDatabase(batch, state, parts_ids, fake.services()),
                StatusIs(StatusCode::kFailed));
    // Exactly one box: a failed table is reported once, without a second message from a later
    // stage.
    ASSERT_EQ(fake.messages.boxes().size(), 1u);
    EXPECT_EQ(fake.messages.boxes()[0].title, "에러 발생");
    EXPECT_EQ(fake.messages.boxes()[0].icon, MessageIcon::kStop);
    EXPECT_FALSE(fake.messages.boxes()[0].text.empty());
    EXPECT_EQ(fake.files.OutputPaths(), c.left);
    EXPECT_TRUE(fake.launcher.starts().empty());
    EXPECT_EQ(fake.status.texts().back(), "실패..");
  }
}

// No piece has a file of its own: a full disk is a failure of the parts table, which ends the
// build at once with one message.
TEST_F(BuildDatabaseTest, AFullDiskEndsTheBuildAtOnce) {
  fake_.faulty_files.FailWritesAfter(300);  // the disk fills up within the first piece's record
  EXPECT_THAT(BuildDatabase(Batch({{"a.txt", Lines(15'000)}, {"b.txt", "B\n"}}), state_, parts_ids_,
                            fake_.services()),
              StatusIs(StatusCode::kFailed));
  const std::vector<Box>& boxes = fake_.messages.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "에러 발생");
  // The user's table, never the temporary name it is written under.
  EXPECT_EQ(
      boxes[0].text,
      "DOCPARTS.CVD를 쓸 수 없습니다: /tmp/marvok/4242/DOCPARTS.CVD (No space left on device)");
  EXPECT_TRUE(Outputs().empty());
  EXPECT_TRUE(fake_.launcher.starts().empty());
  // The only file that may be created is the temporary parts table. This shows that pieces get no
  // files and that the documents table was not begun.
  for (const std::string& entry : fake_.files.log()) {
    EXPECT_FALSE(entry.starts_with("create ") && entry != std::string("create ") + kTempParts)
        << entry;
  }
}

TEST_F(BuildDatabaseTest, ARefusedTemporaryDirectoryFailsTheBuild) {
  fake_.files.fail_temp_directory(true);
  EXPECT_THAT(BuildDatabase(Batch({{"a.txt", "A\n"}}), state_, parts_ids_, fake_.services()),
              StatusIs(StatusCode::kFailed));
  ASSERT_EQ(fake_.messages.boxes().size(), 1u);
  EXPECT_EQ(fake_.messages.boxes()[0].title, "에러 발생");
  // The message has to name the folder that could not be had.
  EXPECT_NE(fake_.messages.boxes()[0].text.find("/tmp/marvok/"), std::string::npos);
  EXPECT_TRUE(Outputs().empty());
  EXPECT_TRUE(fake_.launcher.starts().empty());
}

TEST_F(BuildDatabaseTest, DeleteBuildOutputsRemovesTheLastBuildsFilesOnly) {
  // A state that has not been through a build names no outputs, so a file that merely has the
  // right path must survive.
  AppState fresh;
  fake_.files.PutFile("/tmp/marvok/4242/DOCS.CVD", "not ours yet");
  DeleteBuildOutputs(fresh, fake_.files);  // no build yet: nothing deleted
  EXPECT_TRUE(fake_.files.HasFile("/tmp/marvok/4242/DOCS.CVD"));

  ASSERT_THAT(BuildDatabase(Batch({{"a.txt", "A\n"}}), state_, parts_ids_, fake_.services()),
              IsOk());
  fake_.faulty_files.FailOn(test_support::FileCall::kDelete, state_.doc_parts_path);
  // Goes through services(), where the planted delete failure takes effect; the call above works
  // on the plain in-memory files.
  DeleteBuildOutputs(state_, fake_.services().files);  // a failure does not stop the next one
  // DOCPARTS.CVD is left because its delete failed, while DOCS.CVD is gone.
  EXPECT_EQ(Outputs(), Strings{state_.doc_parts_path});
}

}  // namespace
}  // namespace pipeline
