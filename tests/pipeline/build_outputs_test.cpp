// How a build's tables appear: under temporary names until all are complete and flushed, then
// renamed over the older ones and the folder flushed; one build per folder, the older tables whole
// after a failed or stopped build, and no file but the tables ever touched.

#include "pipeline/build_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <utility>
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
            (test_support::RecordingMessages::Box{
                "/cwd 폴더를 다른 Marvok 빌드나 다른 프로그램이 잠그고 있습니다.", "에러 발생",
                MessageIcon::kStop}));
  EXPECT_EQ(log_after, log_before);  // not a file looked at, made or removed
  EXPECT_TRUE(fake_.messages.boxes().empty());
  // a.txt in four pieces (the last LF below the third cap leaves 41 bytes), b.txt in one.
  EXPECT_EQ(test_support::ReadBack(*fake_.files.GetFile("/cwd/DOCPARTS.CVD")).record_count, 5);
}

// Each table is written, flushed and closed under its temporary name before any rename; the
// renames come in table order and the folder is flushed after the last, so that a power cut
// leaves either the older set or the new one.
TEST_F(BuildOutputsTest, TablesAreFlushedBeforeTheirRenamesAndTheFolderAfterThem) {
  // Records each call on the outputs, repeated writes of a file once.
  class CallLog : public test_support::FileSystemWrapper {
   public:
    using FileSystemWrapper::FileSystemWrapper;
    base::Status Before(const test_support::FileCallSite& site, std::size_t&) override {
      static constexpr const char* kNames[] = {
          "list", "resolve", "length", "read",   "open for reading",
          "lock", "create",  "update", "write",  "write",
          "sync", "close",   "delete", "rename", "sync folder"};
      const auto call = static_cast<std::size_t>(site.call);
      if (site.path.starts_with("/docs/") || call >= std::size(kNames)) return base::Status::Ok();
      std::string entry = std::string(kNames[call]) + " " + site.path;
      if (calls.empty() || calls.back() != entry) calls.push_back(entry);
      return base::Status::Ok();
    }
    Strings calls;
  };
  fake_.files.PutFile("/cwd/DOCPARTS.CVD", "older");
  fake_.files.PutFile("/cwd/DOCS.CVD", "older");
  CallLog log(fake_.files);
  platform::Services services = platform::ReplaceServices(fake_.services(), {.files = &log});
  ASSERT_THAT(BuildDatabase(batch_, state_, parts_ids_, services), IsOk());
  const std::string parts = kTempParts;
  const std::string docs = kTempDocs;
  const std::string doc_set = kTempDocSet;
  EXPECT_EQ(log.calls, (Strings{"lock /cwd/", "create " + parts, "write " + parts, "sync " + parts,
                                "close " + parts, "create " + docs, "write " + docs, "sync " + docs,
                                "close " + docs, "create " + doc_set, "write " + doc_set,
                                "sync " + doc_set, "close " + doc_set, "rename " + parts,
                                "rename " + docs, "rename " + doc_set, "sync folder /cwd/"}));
  EXPECT_EQ(Outputs(), (Strings{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD"}));
  EXPECT_NE(fake_.files.GetFile("/cwd/DOCS.CVD"), test_support::ToBytes("older"));
}

// A build without a set removes the older build's DOCSET.CVD, which would pair with the new
// tables, only once they are in place; a DOCSET.CVD that is not a file is left alone.
TEST_F(BuildOutputsTest, AStaleDocumentSetTableGoesOnlyAfterTheNewTablesAreInPlace) {
  state_.doc_set_active = false;
  fake_.files.PutFile("/cwd/DOCSET.CVD", "older");
  ASSERT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake_.services()), IsOk());
  EXPECT_EQ(Outputs(), (Strings{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD"}));
  const std::vector<std::string>& log = fake_.files.log();
  const auto removed = std::find(log.begin(), log.end(), "delete /cwd/DOCSET.CVD");
  const auto renamed =
      std::find(log.begin(), log.end(), std::string("rename ") + kTempDocs + " -> /cwd/DOCS.CVD");
  const auto flushed = std::find(log.begin(), log.end(), "sync folder /cwd/");
  ASSERT_NE(removed, log.end());
  EXPECT_LT(renamed, removed);
  EXPECT_LT(removed, flushed);
}

// A rename, the removal of a stale set table or the folder's flush that fails leaves the tables
// renamed before it new and the others old, and the message says which are which; no temporary
// file stays.
TEST_F(BuildOutputsTest, AFailedCommitSaysWhichTablesAreNewAndWhichOld) {
  struct Case {
    const char* name;
    test_support::FileCall call;
    const char* path;
    bool doc_set;
    Strings left_new;  // the tables with this build's bytes
    const char* message;
  };
  const Case cases[] = {
      {"first rename",
       test_support::FileCall::kRename,
       kTempParts,
       true,
       {},
       "새로 만든 표: 없음\r\n이전 빌드의 표: DOCPARTS.CVD, DOCS.CVD, DOCSET.CVD\r\n"
       "DOCPARTS.CVD를 쓸 수 없습니다: /cwd/DOCPARTS.CVD (Input/output error)"},
      {"second rename",
       test_support::FileCall::kRename,
       kTempDocs,
       true,
       {"/cwd/DOCPARTS.CVD"},
       "새로 만든 표: DOCPARTS.CVD\r\n이전 빌드의 표: DOCS.CVD, DOCSET.CVD\r\n"},
      {"third rename",
       test_support::FileCall::kRename,
       kTempDocSet,
       true,
       {"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD"},
       "새로 만든 표: DOCPARTS.CVD, DOCS.CVD\r\n이전 빌드의 표: DOCSET.CVD\r\n"},
      {"stale set table",
       test_support::FileCall::kDelete,
       "/cwd/DOCSET.CVD",
       false,
       {"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD"},
       "새로 만든 표: DOCPARTS.CVD, DOCS.CVD\r\n이전 빌드의 표: DOCSET.CVD\r\n"
       "DOCSET.CVD를 지울 수 없습니다: /cwd/DOCSET.CVD (Permission denied)"},
      {"folder flush",
       test_support::FileCall::kSyncDirectory,
       "/cwd/",
       true,
       {"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD"},
       "새로 만든 표: DOCPARTS.CVD, DOCS.CVD, DOCSET.CVD\r\n이전 빌드의 표: 없음\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeServices fake;
    fake.files.PutFile("/docs/a.txt", Lines(25'000));
    fake.files.PutFile("/docs/b.txt", "B\n");
    const Strings finals = {"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD"};
    for (const std::string& path : finals) fake.files.PutFile(path, "older");
    fake.faulty_files.FailOn(c.call, c.path);
    AppState state = state_;
    state.doc_set_active = c.doc_set;
    EXPECT_THAT(BuildDatabase(batch_, state, parts_ids_, fake.services()),
                StatusIs(StatusCode::kFailed));
    EXPECT_EQ(fake.files.OutputPaths(), finals);  // no temporary file, no table missing
    for (const std::string& path : finals) {
      const bool is_new = std::find(c.left_new.begin(), c.left_new.end(), path) != c.left_new.end();
      EXPECT_EQ(fake.files.GetFile(path) != test_support::ToBytes("older"), is_new) << path;
    }
    ASSERT_EQ(fake.messages.boxes().size(), 1u);
    const std::string& text = fake.messages.boxes()[0].text;
    EXPECT_TRUE(text.starts_with("표 파일을 모두 바꾸지 못했습니다.\r\n")) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_TRUE(fake.files.signal_removals().empty());
    EXPECT_TRUE(fake.files.locked_directories().empty());
  }
}

// A document or the list file that is one of the build's outputs or temporary files, by its name
// or by another name of the same file, is refused with a message naming it, and nothing changes.
TEST_F(BuildOutputsTest, AnInputThatIsAnOutputIsRefusedAndNothingChanges) {
  struct Case {
    const char* name;
    const char* document;   // the second document of the batch
    const char* list_file;  // empty: none
    const char* same_as;    // an output the input is another name of, if any
    const char* message;
  };
  const Case cases[] = {
      {"a document named as a table", "/cwd/DOCS.CVD", "", "",
       "/cwd/DOCS.CVD은(는) 이 빌드가 쓸 DOCS.CVD과(와) 같은 파일이므로 빌드하지 않습니다."},
      {"a document named as a temporary table", kTempParts, "", "",
       "/cwd/.DOCPARTS.CVD.marvok-tmp은(는) 이 빌드가 쓸 DOCPARTS.CVD과(와) 같은 파일이므로 "
       "빌드하지 않습니다."},
      {"a document that is a table by another name", "/docs/alias.txt", "", "/cwd/DOCSET.CVD",
       "/docs/alias.txt은(는) 이 빌드가 쓸 DOCSET.CVD과(와) 같은 파일이므로 빌드하지 않습니다."},
      {"the list file named as a table", "/docs/b.txt", "/cwd/DOCSET.CVD", "",
       "/cwd/DOCSET.CVD은(는) 이 빌드가 쓸 DOCSET.CVD과(와) 같은 파일이므로 빌드하지 않습니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeServices fake;
    fake.files.PutFile("/docs/a.txt", "A\n");
    fake.files.PutFile("/docs/b.txt", "B\n");
    fake.files.PutFile("/docs/alias.txt", "B\n");
    for (const char* path : {"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD", kTempParts}) {
      fake.files.PutFile(path, "older");
    }
    if (*c.same_as != '\0') fake.files.MarkSameFile(c.document, c.same_as);
    AppState state = state_;
    state.list_file_path = c.list_file;
    const std::map<std::string, platform::Bytes> before = fake.files.files();
    const std::size_t log_before = fake.files.log().size();

    EXPECT_THAT(BuildDatabase({{"/docs/a.txt", "A", ""}, {c.document, "B", ""}}, state, parts_ids_,
                              fake.services()),
                StatusIs(StatusCode::kFailed));
    EXPECT_EQ(fake.files.files(), before);
    EXPECT_EQ(fake.files.log().size(), log_before);  // not a file opened, made or removed
    ASSERT_EQ(fake.messages.boxes().size(), 1u);
    EXPECT_EQ(fake.messages.boxes()[0].text, c.message);
    EXPECT_TRUE(fake.files.locked_directories().empty());
  }
  // Inputs that merely share a name with no output go through.
  fake_.files.PutFile("/docs/DOCS.CVD", "D\n");
  state_.list_file_path = "/docs/DOCSET.CVD";
  fake_.files.PutFile("/docs/DOCSET.CVD", "a list");
  fake_.files.PutFile("/cwd/DOCS.CVD", "older");
  EXPECT_THAT(BuildDatabase({{"/docs/DOCS.CVD", "D", ""}}, state_, parts_ids_, fake_.services()),
              IsOk());
}

// Out of memory or of threads anywhere in a build (the compressor on the reading thread or on a
// worker, a file call) ends it like any failure: a message with the reason, no temporary file,
// the older tables whole.
TEST_F(BuildOutputsTest, RunningOutOfMemoryOrThreadsEndsTheBuildLikeAnyFailure) {
  // Throws `what` at its third call.
  class ThrowingCompressor : public platform::Compressor {
   public:
    explicit ThrowingCompressor(std::function<void()> what) : what_(std::move(what)) {}
    base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                        std::vector<std::uint8_t>& output) override {
      if (++calls_ == 3) what_();
      output.assign(input.begin(), input.end());
      return static_cast<std::int32_t>(output.size());
    }

   private:
    std::function<void()> what_;
    std::atomic<int> calls_{0};
  };
  // Throws `what` when the documents table is created.
  class ThrowingFiles : public test_support::FileSystemWrapper {
   public:
    ThrowingFiles(platform::FileSystem& inner, std::function<void()> what)
        : FileSystemWrapper(inner), what_(std::move(what)) {}
    base::Status Before(const test_support::FileCallSite& site, std::size_t&) override {
      if (what_ && site.call == test_support::FileCall::kCreate && site.path == kTempDocs) what_();
      return base::Status::Ok();
    }

   private:
    std::function<void()> what_;
  };
  const std::function<void()> out_of_memory = [] { throw std::bad_alloc(); };
  const std::function<void()> out_of_threads = [] {
    throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
  };
  struct Case {
    const char* name;
    std::size_t threads;
    std::function<void()> in_compressor;
    std::function<void()> in_files;
    const char* message;
  };
  const Case cases[] = {
      {"bad_alloc on the reading thread",
       1,
       out_of_memory,
       {},
       "빌드를 끝내지 못했습니다 (메모리가 모자랍니다)."},
      {"bad_alloc on a worker",
       4,
       out_of_memory,
       {},
       "빌드를 끝내지 못했습니다 (메모리가 모자랍니다)."},
      {"system_error in a file call",
       1,
       {},
       out_of_threads,
       "빌드를 끝내지 못했습니다 (pthread_create: Resource temporarily unavailable)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeServices fake;
    fake.files.PutFile("/docs/a.txt", Lines(25'000));
    fake.files.PutFile("/docs/b.txt", "B\n");
    const Strings finals = {"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD"};
    for (const std::string& path : finals) fake.files.PutFile(path, "older");
    ThrowingCompressor compressor(c.in_compressor ? c.in_compressor : [] {});
    ThrowingFiles files(fake.files, c.in_files);
    platform::Services services =
        platform::ReplaceServices(fake.services(), {.files = &files, .compressor = &compressor});
    AppState state = state_;
    state.compress = true;
    state.compression_threads = c.threads;
    EXPECT_THAT(BuildDatabase(batch_, state, parts_ids_, services), StatusIs(StatusCode::kFailed));
    EXPECT_EQ(fake.files.OutputPaths(), finals);
    for (const std::string& path : finals) {
      EXPECT_EQ(fake.files.GetFile(path), test_support::ToBytes("older")) << path;
    }
    ASSERT_EQ(fake.messages.boxes().size(), 1u);
    EXPECT_EQ(fake.messages.boxes()[0].text, c.message);
    EXPECT_TRUE(fake.files.signal_removals().empty());
    EXPECT_TRUE(fake.files.locked_directories().empty());
  }
}

// While a build runs, its temporary tables are marked for removal by a signal, never the tables
// under their names; after it, nothing is.
TEST_F(BuildOutputsTest, TheTemporaryTablesAreMarkedForSignalsWhileTheBuildRuns) {
  std::set<std::string> during;
  fake_.files.OnRead("/docs/b.txt", [&] { during = fake_.files.signal_removals(); });
  ASSERT_THAT(BuildDatabase(batch_, state_, parts_ids_, fake_.services()), IsOk());
  EXPECT_EQ(during, (std::set<std::string>{kTempParts, kTempDocs, kTempDocSet}));
  EXPECT_TRUE(fake_.files.signal_removals().empty());
}

// A stop asked for in the middle of a document ends the build before its next piece, whether the
// document was read whole (800 KB) or in windows (2.5 MB).
TEST_F(BuildOutputsTest, AStopBetweenPiecesEndsTheBuildAndLeavesNothing) {
  // Asks for the stop as it compresses the tenth piece.
  class StoppingCompressor : public platform::Compressor {
   public:
    StoppingCompressor(platform::Compressor& inner, BuildControl& control)
        : inner_(inner), control_(control) {}
    base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                        std::vector<std::uint8_t>& output) override {
      if (++calls_ == 10) control_.Cancel();
      return inner_.Compress(input, output);
    }

   private:
    platform::Compressor& inner_;
    BuildControl& control_;
    int calls_ = 0;
  };
  for (const std::size_t bytes : {std::size_t{800'000}, std::size_t{2'500'000}}) {
    SCOPED_TRACE(bytes);
    test_support::FakeServices fake;
    fake.files.PutFile("/docs/a.txt", Lines(bytes));  // 80 pieces or more
    fake.files.PutFile("/docs/b.txt", "B\n");
    state_.compress = true;
    BuildControl control;
    StoppingCompressor stopping(fake.compressor, control);
    platform::Services services =
        platform::ReplaceServices(fake.services(), {.compressor = &stopping});
    EXPECT_THAT(BuildDatabase(batch_, state_, parts_ids_, services, &control),
                StatusIs(StatusCode::kFailed));
    EXPECT_TRUE(fake.files.OutputPaths().empty()) << fake.files.OutputPaths()[0];
    EXPECT_TRUE(fake.messages.boxes().empty());
    EXPECT_EQ(fake.compressor.calls().size(), 10u);
    EXPECT_TRUE(fake.files.signal_removals().empty());
  }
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
// it; one that ends without Commit() takes away its temporary tables and leaves the older tables
// whole; a commit that fails half-way leaves the tables renamed before the failure.
TEST(BuildOutputsTransactionTest, WithoutCommitNothingOfItStays) {
  struct Case {
    const char* name;
    std::size_t tables;  // made under the temporary names before the end
    bool commit_fails;   // the second rename fails
    Strings left;
  };
  const Strings older = {"/out/DOCPARTS.CVD-2", "/out/DOCSET.CVD"};
  const Case cases[] = {{"no table made", 0, false, older},
                        {"two tables made", 2, false, older},
                        {"a rename fails half-way",
                         3,
                         true,
                         {"/out/DOCPARTS.CVD", "/out/DOCPARTS.CVD-2", "/out/DOCSET.CVD"}}};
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
      // The older build's table stays until the new ones are in place.
      EXPECT_EQ(files.GetFile("/out/DOCSET.CVD"), test_support::ToBytes("an older build's"));
      for (const OutputTable table :
           {OutputTable::kParts, OutputTable::kDocuments, OutputTable::kDocumentSet}) {
        if (static_cast<std::size_t>(table) < c.tables) {
          files.PutFile((*outputs)->temporary_path(table), "a table");
        }
      }
      if (c.commit_fails) {
        faulty.FailOn(test_support::FileCall::kRename, "/out/.DOCS.CVD.marvok-tmp");
        EXPECT_FALSE((*outputs)->Commit(c.tables).ok());
        EXPECT_EQ((*outputs)->renamed(), 1u);
      }
    }
    EXPECT_EQ(files.FilePaths(), c.left);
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
