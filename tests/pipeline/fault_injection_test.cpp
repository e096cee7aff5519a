// Whole builds with a fault planted at every call of the file system and at every piece of the
// compressor, once and for good, over the tables of an older build: a build either fails, says so
// and leaves the older tables whole (or, when a rename fails, says which tables are new and which
// old), or makes the very tables that a build without the fault makes.

#include "tests/support/fault_injection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cvdtool/verify.h"
#include "pipeline/build_database.h"
#include "pipeline/document_list_view.h"
#include "platform/zeruz/zeruz_compressor.h"
#include "tests/support/fakes.h"
#include "tests/support/scratch_dir.h"

namespace pipeline {
namespace {

using platform::Bytes;
using test_support::FaultKind;

// Documents of 1 to 3 pieces whose lines all differ, so that every piece differs from the others.
std::string Document(int number, std::size_t bytes) {
  std::string text;
  for (int line = 0; text.size() < bytes; ++line) {
    text += "document " + std::to_string(number) + " line " + std::to_string(line) + " " +
            std::string(60, static_cast<char>('a' + number)) + "\r\n";
  }
  return text;
}

using FilesMaker = std::function<std::unique_ptr<test_support::FaultyFileSystem>(
    test_support::MemFileSystem& disk)>;

// The window's list, which a build tells its progress (and so asks the documents' lengths).
class SilentListView : public DocumentListView {
 public:
  void ResetRegisteredSizes() override {}
  void ShowRegisteredSize(std::size_t, std::int32_t) override {}
};

struct Setup {
  RunMode mode;
  std::size_t threads;
};

// What one build left: its result, its messages and every file that is not a document.
struct Outcome {
  base::Status status;
  std::vector<test_support::RecordingMessages::Box> boxes;
  std::map<std::string, Bytes> outputs;
};

constexpr const char* kTableNames[] = {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"};

// The tables of an older build, one text each, in the folder where a build writes.
std::map<std::string, Bytes> OlderTables(const std::string& dir) {
  std::map<std::string, Bytes> tables;
  for (const char* name : kTableNames) {
    tables[dir + name] = test_support::ToBytes(std::string("an older ") + name);
  }
  return tables;
}

class FaultInjectionTest : public ::testing::TestWithParam<Setup> {
 protected:
  FaultInjectionTest() : code_page_(test_support::MakeAnsiCodePage()) {}

  // One build of the same batch on a fresh disk, through the file system that `make_files` puts
  // over it and through `compressor`; `threads` 1 builds on one thread in a batch mode, 0 as the
  // parameter says.
  Outcome Run(const FilesMaker& make_files, platform::Compressor& compressor,
              std::size_t threads = 0) {
    test_support::FakeServices fake;
    test_support::MemFileSystem& disk = fake.files;
    disk.set_read_size(4096);  // several reads a document
    DocumentBatch batch;
    const std::size_t sizes[] = {900, 26'000, 12'000, 3'000};
    for (int i = 0; i < 4; ++i) {
      const std::string path = "/docs/d" + std::to_string(i) + ".txt";
      disk.PutFile(path, Document(i, sizes[i]));
      batch.push_back({path, "제목 " + std::to_string(i), "설명 " + std::to_string(i)});
    }
    const std::string dir =
        threads != 1 && GetParam().mode == RunMode::kInteractive ? "/tmp/marvok/4242/" : "/cwd/";
    older_ = OlderTables(dir);
    disk.AddDirectory(dir);
    for (const auto& [path, bytes] : older_) disk.PutFile(path, bytes);
    last_files_ = make_files(disk);
    platform::FileSystem& files = *last_files_;
    platform::Services services = platform::ReplaceServices(
        fake.services(),
        {.files = &files, .code_page = code_page_.get(), .compressor = &compressor});
    AppState state;
    state.mode = threads == 1 ? RunMode::kListFile : GetParam().mode;
    state.compress = true;
    state.compression_threads = threads == 0 ? GetParam().threads : threads;
    SilentListView list_view;
    state.list_view = &list_view;
    state.doc_set_active = true;
    state.doc_set_name = "묶음";
    state.doc_set_desc = "네 문서";
    state.doc_set_id = "20000715142950999";
    tables::PartsIdCounter parts_ids;
    Outcome outcome{BuildDatabase(batch, state, parts_ids, services), fake.messages.boxes(), {}};
    outcome.outputs = disk.Outputs();
    return outcome;
  }

  // Writes the tables into a real directory and runs cvdtool's checks on them.
  ::testing::AssertionResult Verifies(const std::map<std::string, Bytes>& tables) {
    test_support::ScratchDir dir;
    for (const auto& [path, bytes] : tables) {
      const std::string name = path.substr(path.rfind('/') + 1);
      test_support::WriteTextFile(dir / name, std::string(bytes.begin(), bytes.end()));
    }
    const cvdtool::VerifyReport report =
        cvdtool::VerifyDirectory(*test_support::MakeSystemFileSystem(), dir.path(), *code_page_);
    if (report.ok()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << report.summary;
    for (const std::string& problem : report.problems) failure << "\n" << problem;
    return failure;
  }

  // The build without faults: its tables, checked, and its pieces in piece order (from a build
  // on one thread, which compresses them in that order).
  void SetUp() override {
    platform::zeruz::ZeruzCompressor zeruz;
    test_support::RecordingCompressor recording(zeruz);
    const Outcome outcome = Run(Plain(), recording, 1);
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.message();
    ASSERT_EQ(outcome.outputs.size(), 3u);  // DOCPARTS.CVD, DOCS.CVD, DOCSET.CVD
    ASSERT_TRUE(Verifies(outcome.outputs));
    reference_ = outcome.outputs;
    pieces_ = recording.inputs();
    ASSERT_EQ(pieces_.size(), 1u + 3u + 2u + 1u);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      for (std::size_t j = i + 1; j < pieces_.size(); ++j) ASSERT_NE(pieces_[i], pieces_[j]);
    }
    if (GetParam().mode == RunMode::kInteractive) {
      // The same tables, in this process's own folder.
      std::map<std::string, Bytes> moved;
      for (const auto& [path, bytes] : reference_) {
        moved["/tmp/marvok/4242/" + path.substr(path.rfind('/') + 1)] = bytes;
      }
      reference_ = Run(Plain(), zeruz).outputs;
      ASSERT_EQ(reference_, moved);
    }
  }

  // Makes the file system of a build without faults.
  FilesMaker Plain() {
    return [](test_support::MemFileSystem& disk) {
      return std::make_unique<test_support::FaultyFileSystem>(disk);
    };
  }

  // After a run that saw a fault: a failure that was shown and left the older tables whole, or
  // the tables of the build without faults. A failed rename may leave the tables renamed before
  // it new, in table order; the message then says so.
  void CheckAfterFault(const Outcome& outcome, const std::string& reason) {
    if (outcome.status.ok()) {
      EXPECT_EQ(outcome.outputs, reference_);
      EXPECT_TRUE(Verifies(outcome.outputs));
      return;
    }
    EXPECT_FALSE(outcome.boxes.empty()) << outcome.status.message();
    const bool named =
        std::any_of(outcome.boxes.begin(), outcome.boxes.end(),
                    [&](const auto& box) { return box.text.find(reason) != std::string::npos; });
    EXPECT_TRUE(named) << "no message names \"" << reason << "\"; the first: "
                       << (outcome.boxes.empty() ? "" : outcome.boxes.front().text);
    std::vector<std::string> left;
    for (const auto& [path, bytes] : outcome.outputs) left.push_back(path);
    std::vector<std::string> finals;
    for (const auto& [path, bytes] : older_) finals.push_back(path);
    ASSERT_EQ(left, finals);  // no temporary file, no table missing
    std::size_t renamed = 0;
    for (const auto& [path, bytes] : outcome.outputs) {
      if (bytes == older_.at(path)) continue;
      EXPECT_EQ(path.substr(path.rfind('/') + 1), kTableNames[renamed]) << "renamed out of order";
      ASSERT_TRUE(reference_.contains(path)) << path;
      EXPECT_EQ(bytes, reference_.at(path))
          << path << " is neither the older table nor the new one";
      ++renamed;
    }
    if (renamed == 0) return;
    const bool told = std::any_of(outcome.boxes.begin(), outcome.boxes.end(), [](const auto& box) {
      return box.text.starts_with("표 파일을 모두 바꾸지 못했습니다.");
    });
    EXPECT_TRUE(told) << "new and old tables mixed without a word of it";
  }

  std::unique_ptr<platform::CodePage> code_page_;
  std::map<std::string, Bytes> reference_;
  std::map<std::string, Bytes> older_;  // of the last run
  std::vector<Bytes> pieces_;
  std::unique_ptr<test_support::FaultyFileSystem> last_files_;  // of the last run
};

TEST_P(FaultInjectionTest, EveryFileSystemCallThatFailsEndsCleanlyOrChangesNothing) {
  platform::zeruz::ZeruzCompressor zeruz;
  for (FaultKind kind : {FaultKind::kTransient, FaultKind::kPersistent}) {
    for (std::size_t k = 0;; ++k) {
      SCOPED_TRACE(std::string(kind == FaultKind::kTransient ? "transient" : "persistent") +
                   " fault at call " + std::to_string(k));
      const Outcome outcome = Run(
          [&](test_support::MemFileSystem& disk) {
            auto files = std::make_unique<test_support::FaultyFileSystem>(disk);
            test_support::Fault fault;  // any call but a delete
            fault.after_calls = k;
            fault.kind = kind;
            files->Plant(fault);
            return files;
          },
          zeruz);
      if (last_files_->faults() == 0) {
        EXPECT_TRUE(outcome.status.ok()) << outcome.status.message();
        EXPECT_EQ(outcome.outputs, reference_);
        break;
      }
      // The system's reason of the call that failed: ENOSPC, EIO or EACCES.
      CheckAfterFault(outcome, last_files_->first_reason());
    }
  }
}

TEST_P(FaultInjectionTest, EveryPieceThatFailsToCompressEndsCleanlyAndSaysWhy) {
  platform::zeruz::ZeruzCompressor zeruz;
  for (FaultKind kind : {FaultKind::kTransient, FaultKind::kPersistent}) {
    for (std::size_t k = 0;; ++k) {
      SCOPED_TRACE(std::string(kind == FaultKind::kTransient ? "transient" : "persistent") +
                   " fault at piece " + std::to_string(k));
      test_support::FaultyCompressor compressor(zeruz, pieces_, k, kind);
      const Outcome outcome = Run(Plain(), compressor);
      if (compressor.faults() == 0) {
        EXPECT_EQ(k, pieces_.size());
        EXPECT_TRUE(outcome.status.ok()) << outcome.status.message();
        EXPECT_EQ(outcome.outputs, reference_);
        break;
      }
      EXPECT_FALSE(outcome.status.ok());
      CheckAfterFault(outcome, "압축 실패: ");
      CheckAfterFault(outcome, "the compressor failed on piece " + std::to_string(k));
    }
  }
}

std::string SetupName(const ::testing::TestParamInfo<Setup>& setup) {
  return setup.param.mode == RunMode::kInteractive ? "InteractiveOn3Workers"
                                                   : "ListFileOnOneThread";
}

INSTANTIATE_TEST_SUITE_P(Builds, FaultInjectionTest,
                         ::testing::Values(Setup{RunMode::kListFile, 1},
                                           Setup{RunMode::kInteractive, 3}),
                         SetupName);

}  // namespace
}  // namespace pipeline
