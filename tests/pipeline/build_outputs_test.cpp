// How a build's tables appear: under temporary names until all are complete, one build per folder,
// nothing of a failed or stopped build left behind, and no file but the tables ever touched.

#include "pipeline/build_outputs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "pipeline/build_database.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/table_checks.h"

namespace pipeline {
namespace {

using base::StatusCode;
using platform::MessageIcon;
using test_support::IsOk;
using test_support::MemFileSystem;
using test_support::StatusIs;
using Strings = std::vector<std::string>;

constexpr char kTempParts[] = "/cwd/.DOCPARTS.CVD.marvok-tmp";
constexpr char kTempDocs[] = "/cwd/.DOCS.CVD.marvok-tmp";
constexpr char kTempDocSet[] = "/cwd/.DOCSET.CVD.marvok-tmp";

std::string Lines(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += std::string(79, 'y') + "\n";
  text.resize(bytes);
  return text;
}

class BuildOutputsTest : public ::testing::Test {
 protected:
  BuildOutputsTest() {
    state_.mode = RunMode::kListFile;
    state_.compress = false;
    state_.doc_set_active = true;
    state_.doc_set_name = "S";
    state_.doc_set_id = "20000715130509999";
    batch_ = {{"/docs/a.txt", "A", ""}, {"/docs/b.txt", "B", ""}};
    fake_.files.PutFile("/docs/a.txt", Lines(25'000));
    fake_.files.PutFile("/docs/b.txt", "B\n");
  }

  // Every path outside /docs/.
  Strings Outputs() const { return fake_.files.OutputPaths(); }

  test_support::FakeServices fake_;
  AppState state_;
  DocumentBatch batch_;
  tables::PartsIdCounter parts_ids_;
};

TEST_F(BuildOutputsTest, TablesAreWrittenUnderTemporaryNamesAndRenamedAtTheEnd) {
  Strings during;
  fake_.files.OnRead("/docs/b.txt", [&] { during = Outputs(); });
  ASSERT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake_.services()), IsOk());

  EXPECT_EQ(during, Strings{kTempParts});  // nothing under a table's name while it is made
  EXPECT_EQ(Outputs(), (Strings{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD"}));
  Strings renames;
  for (const std::string& entry : fake_.files.log()) {
    if (entry.starts_with("rename ")) renames.push_back(entry);
  }
  EXPECT_EQ(renames, (Strings{std::string("rename ") + kTempParts + " -> /cwd/DOCPARTS.CVD",
                              std::string("rename ") + kTempDocs + " -> /cwd/DOCS.CVD",
                              std::string("rename ") + kTempDocSet + " -> /cwd/DOCSET.CVD"}));
  EXPECT_TRUE(fake_.files.signal_removals().empty());
  EXPECT_TRUE(fake_.files.locked_directories().empty());
}

// Leftovers of a killed build (exactly the temporary names) go; the user's own files that merely
// look like old piece files stay untouched, and no file but the tables is ever created.
TEST_F(BuildOutputsTest, OnlyLeftoversOfTheTemporaryNamesAreRemoved) {
  const Strings users = {"/cwd/DOCPARTS.CVD-2", "/cwd/DOCPARTS.CVD-0.cvz", "/cwd/.DOCPARTS.CVD",
                         "/cwd/DOCPARTS.CVD.marvok-tmp", "/cwd/.DOCPARTS.CVD.marvok-tmp~"};
  for (const std::string& path : users) fake_.files.PutFile(path, "the user's");
  fake_.files.PutFile(kTempParts, "half a table");
  fake_.files.PutFile(kTempDocSet, "half a table");

  ASSERT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake_.services()), IsOk());
  for (const std::string& path : users) {
    EXPECT_EQ(fake_.files.GetFile(path), test_support::ToBytes("the user's")) << path;
  }
  EXPECT_FALSE(fake_.files.HasFile(kTempParts));
  EXPECT_FALSE(fake_.files.HasFile(kTempDocSet));
  for (const std::string& entry : fake_.files.log()) {
    if (!entry.starts_with("create ") && !entry.starts_with("delete ")) continue;
    const std::string path = entry.substr(entry.find(' ') + 1);
    EXPECT_TRUE(path == kTempParts || path == kTempDocs || path == kTempDocSet ||
                path == "/cwd/DOCPARTS.CVD" || path == "/cwd/DOCS.CVD" || path == "/cwd/DOCSET.CVD")
        << entry;
  }
}

// A second build in the folder, started while the first holds it, stops at once with a message
// naming the folder and touches nothing; the first goes on undisturbed.
TEST_F(BuildOutputsTest, ASecondBuildInTheSameFolderIsRefused) {
  fake_.files.PutFile("/docs/c.txt", "C\n");
  test_support::RecordingMessages second_messages;
  base::Status second;
  std::size_t log_before = 0;
  std::size_t log_after = 0;
  fake_.files.OnRead("/docs/b.txt", [&] {
    if (log_before != 0) return;
    log_before = fake_.files.log().size();
    platform::Services other =
        platform::ReplaceServices(fake_.services(), {.messages = &second_messages});
    AppState state;
    state.mode = RunMode::kCommandLine;
    tables::PartsIdCounter ids;
    second = BuildDatabase({{"/docs/c.txt", "C", ""}}, state, ids, other);
    log_after = fake_.files.log().size();
  });
  ASSERT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake_.services()), IsOk());

  EXPECT_THAT(second, StatusIs(StatusCode::kFailed));
  ASSERT_EQ(second_messages.boxes().size(), 1u);
  EXPECT_EQ(second_messages.boxes()[0],
            (test_support::RecordingMessages::Box{"/cwd 폴더에서 다른 Marvok 빌드가 진행 중입니다.",
                                                  "에러 발생", MessageIcon::kStop}));
  EXPECT_EQ(log_after, log_before);  // not a file looked at, made or removed
  EXPECT_TRUE(fake_.messages.boxes().empty());
  // a.txt in four pieces (the last LF below the third cap leaves 41 bytes), b.txt in one.
  EXPECT_EQ(test_support::ReadBack(*fake_.files.GetFile("/cwd/DOCPARTS.CVD")).record_count, 5);
}

// A rename that fails half-way takes back the tables already renamed: no table, no temporary file.
TEST_F(BuildOutputsTest, AFailedRenameLeavesNoTable) {
  for (const char* failing : {kTempParts, kTempDocs, kTempDocSet}) {
    SCOPED_TRACE(failing);
    test_support::FakeServices fake;
    fake.files.PutFile("/docs/a.txt", Lines(25'000));
    fake.files.PutFile("/docs/b.txt", "B\n");
    fake.faulty_files.FailOn(test_support::FileCall::kRename, failing);
    EXPECT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake.services()),
                StatusIs(StatusCode::kFailed));
    EXPECT_EQ(fake.files.FilePaths(), (Strings{"/docs/a.txt", "/docs/b.txt"}));
    ASSERT_EQ(fake.messages.boxes().size(), 1u);
    EXPECT_NE(fake.messages.boxes()[0].text.find(failing), std::string::npos);
    EXPECT_TRUE(fake.files.signal_removals().empty());
    EXPECT_TRUE(fake.files.locked_directories().empty());
  }
}

// While a build runs, its temporary tables (and, during the renames, the renamed ones) are marked
// for removal by a signal; after it, nothing is.
TEST_F(BuildOutputsTest, TheTemporaryTablesAreMarkedForSignalsWhileTheBuildRuns) {
  std::set<std::string> during;
  fake_.files.OnRead("/docs/b.txt", [&] { during = fake_.files.signal_removals(); });
  ASSERT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake_.services()), IsOk());
  EXPECT_EQ(during, (std::set<std::string>{kTempParts, kTempDocs, kTempDocSet}));
  EXPECT_TRUE(fake_.files.signal_removals().empty());
}

// A stop asked for in the middle of a document ends the build before its next piece.
TEST_F(BuildOutputsTest, AStopBetweenPiecesEndsTheBuildAndLeavesNothing) {
  state_.compress = true;
  fake_.files.PutFile("/docs/a.txt", Lines(800'000));  // several read windows, ~80 pieces
  BuildControl control;
  // The stop comes with the second read window, once pieces are compressed (the first read, that
  // looks for UTF-8, compresses nothing).
  fake_.files.OnRead("/docs/a.txt", [&] {
    if (!fake_.compressor.calls().empty()) control.Cancel();
  });
  EXPECT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake_.services(), &control),
              StatusIs(StatusCode::kFailed));
  EXPECT_TRUE(Outputs().empty()) << Outputs()[0];
  EXPECT_TRUE(fake_.messages.boxes().empty());
  EXPECT_GT(fake_.compressor.calls().size(), 0u);
  EXPECT_LT(fake_.compressor.calls().size(), 50u);
  EXPECT_TRUE(fake_.files.signal_removals().empty());
}

// The window's builds go to the process's own folder inside the private temporary directory.
TEST_F(BuildOutputsTest, InteractiveBuildsUseTheProcesssOwnFolder) {
  state_.mode = RunMode::kInteractive;
  ASSERT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake_.services()), IsOk());
  EXPECT_EQ(state_.doc_parts_path, "/tmp/marvok/4242/DOCPARTS.CVD");
  EXPECT_EQ(Outputs(), (Strings{"/tmp/marvok/4242/DOCPARTS.CVD", "/tmp/marvok/4242/DOCS.CVD",
                                "/tmp/marvok/4242/DOCSET.CVD"}));
}

// The transaction by itself: a second one in the same folder is refused while the first holds
// it; one that ends without Commit() takes away its tables under either name, and only those.
TEST(BuildOutputsTransactionTest, WithoutCommitNothingOfItStays) {
  struct Case {
    const char* name;
    std::size_t tables;  // made under the temporary names before the end
    bool commit_fails;   // the second rename fails
  };
  const Case cases[] = {{"no table made", 0, false},
                        {"two tables made", 2, false},
                        {"a rename fails half-way", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemFileSystem files;
    test_support::FaultyFileSystem faulty(files);
    files.AddDirectory("/out");
    files.PutFile("/out/DOCPARTS.CVD-2", "the user's");
    files.PutFile("/out/DOCSET.CVD", "an older build's");
    {
      base::Result<std::unique_ptr<BuildOutputs>> outputs = BuildOutputs::Lock("/out/", faulty);
      ASSERT_THAT(outputs, IsOk());
      EXPECT_THAT(BuildOutputs::Lock("/out/", faulty), StatusIs(StatusCode::kFailed));
      ASSERT_THAT((*outputs)->Start(), IsOk());
      EXPECT_FALSE(files.HasFile("/out/DOCSET.CVD"));  // the older build's is gone at the start
      for (const OutputTable table :
           {OutputTable::kParts, OutputTable::kDocuments, OutputTable::kDocumentSet}) {
        if (static_cast<std::size_t>(table) < c.tables) {
          files.PutFile((*outputs)->temporary_path(table), "a table");
        }
      }
      if (c.commit_fails) {
        faulty.FailOn(test_support::FileCall::kRename, "/out/.DOCS.CVD.marvok-tmp");
        EXPECT_FALSE((*outputs)->Commit(c.tables).ok());
        EXPECT_TRUE(files.HasFile("/out/DOCPARTS.CVD"));  // renamed before the failure
      }
    }
    EXPECT_EQ(files.FilePaths(), Strings{"/out/DOCPARTS.CVD-2"});
    EXPECT_TRUE(files.signal_removals().empty());
    EXPECT_TRUE(files.locked_directories().empty());
  }
}

TEST(BuildOutputsTransactionTest, CommitNamesTheTablesAndGivesTheFolderBack) {
  MemFileSystem files;
  files.AddDirectory("/out");
  base::Result<std::unique_ptr<BuildOutputs>> outputs = BuildOutputs::Lock("/out/", files);
  ASSERT_THAT(outputs, IsOk());
  ASSERT_THAT((*outputs)->Start(), IsOk());
  EXPECT_EQ((*outputs)->temporary_path(OutputTable::kDocumentSet), "/out/.DOCSET.CVD.marvok-tmp");
  EXPECT_EQ((*outputs)->final_path(OutputTable::kDocuments), "/out/DOCS.CVD");
  files.PutFile((*outputs)->temporary_path(OutputTable::kParts), "parts");
  files.PutFile((*outputs)->temporary_path(OutputTable::kDocuments), "docs");
  ASSERT_THAT((*outputs)->Commit(2), IsOk());
  EXPECT_EQ((*outputs)->committed(), (Strings{"/out/DOCPARTS.CVD", "/out/DOCS.CVD"}));
  EXPECT_TRUE(files.locked_directories().empty());
  EXPECT_TRUE(files.signal_removals().empty());
  outputs->reset();  // a committed build is not abandoned
  EXPECT_EQ(files.FilePaths(), (Strings{"/out/DOCPARTS.CVD", "/out/DOCS.CVD"}));
}

}  // namespace
}  // namespace pipeline
