#include "pipeline/document_prefetch.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/file_system_wrapper.h"
#include "tests/support/matchers.h"

namespace pipeline {
namespace {

using base::StatusCode;
using test_support::IsOk;
using test_support::StatusIs;

// Throws std::bad_alloc at every call on one path.
class ThrowingFileSystem : public test_support::FileSystemWrapper {
 public:
  ThrowingFileSystem(platform::FileSystem& inner, std::string path)
      : FileSystemWrapper(inner), path_(std::move(path)) {}
  base::Status Before(const test_support::FileCallSite& site, std::size_t& written_first) override {
    if (site.path == path_) throw std::bad_alloc();
    return FileSystemWrapper::Before(site, written_first);
  }

 private:
  std::string path_;
};

// Twenty documents: short ones of every size up to 600 KB, one missing, one too long to read
// whole, one whose reads throw.
struct Documents {
  Documents() {
    for (int i = 0; i < 20; ++i) {
      const std::string path = "/docs/d" + std::to_string(i) + ".txt";
      batch.push_back({path, "", ""});
      if (i == 4) continue;  // missing
      std::string text;
      const std::size_t bytes = i == 9 ? tables::kWholeDocumentBytes + 1 : 1 + i * 30'000;
      for (int line = 0; text.size() < bytes; ++line) {
        text += "document " + std::to_string(i) + " line " + std::to_string(line) + "\n";
      }
      text.resize(bytes);
      files.PutFile(path, text);
    }
  }
  static constexpr std::size_t kMissing = 4;
  static constexpr std::size_t kLong = 9;
  static constexpr std::size_t kThrowing = 13;

  test_support::MemFileSystem files;
  ThrowingFileSystem throwing{files, "/docs/d13.txt"};
  DocumentBatch batch;
};

// Each document comes as ReadWholeDocument() reads it, in order, whether the prefetch has threads
// or not, whether every document is taken or some are skipped (and dropped with the prefetch),
// and when no thread can be started; what a read throws reaches Take(), and the others go on.
TEST(DocumentPrefetchTest, EachDocumentComesAsItIsReadWhole) {
  const auto no_thread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  struct Case {
    const char* name;
    std::size_t threads;
    bool threads_start;
    std::size_t step;  // takes documents 0, step, 2 step, ...
  };
  const Case cases[] = {
      {"no thread", 0, true, 1},
      {"one thread", 1, true, 1},
      {"four threads", 4, true, 1},
      {"four threads, every third document taken", 4, true, 3},
      {"threads that cannot start", 4, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Documents documents;
    DocumentPrefetch prefetch(documents.batch, documents.throwing, nullptr, c.threads,
                              c.threads_start ? DocumentPrefetch::ThreadStarter{} : no_thread);
    for (std::size_t i = 0; i < documents.batch.size(); i += c.step) {
      SCOPED_TRACE(i);
      if (i == Documents::kThrowing) {
        EXPECT_THROW(static_cast<void>(prefetch.Take(i)), std::bad_alloc);
        continue;
      }
      const DocumentPrefetch::WholeDocumentResult taken = prefetch.Take(i);
      if (i == Documents::kMissing) {
        EXPECT_THAT(taken, StatusIs(StatusCode::kNotFound));
        continue;
      }
      ASSERT_THAT(taken, IsOk());
      if (i == Documents::kLong) {
        EXPECT_EQ(*taken, nullptr);
        continue;
      }
      ASSERT_NE(*taken, nullptr);
      tables::WholeDocumentScratch scratch;
      tables::WholeDocument expected;
      ASSERT_THAT(tables::ReadWholeDocument(documents.files, documents.batch[i].path, nullptr,
                                            scratch, expected),
                  IsOk());
      EXPECT_EQ((*taken)->bytes, expected.bytes);
      EXPECT_EQ((*taken)->pieces.size(), expected.pieces.size());
      EXPECT_EQ((*taken)->cut_bytes, expected.cut_bytes);
    }
  }
}

// A document that the caller holds on to outlives the ones read after it, which reuse the
// buffers of the documents let go: the bytes of a document taken stay its own.
TEST(DocumentPrefetchTest, ADocumentHeldKeepsItsBytes) {
  Documents documents;
  DocumentPrefetch prefetch(documents.batch, documents.files, nullptr, 2);
  DocumentPrefetch::WholeDocumentResult first = prefetch.Take(0);
  ASSERT_THAT(first, IsOk());
  const tables::Bytes first_bytes = (*first)->bytes;
  for (std::size_t i = 1; i < Documents::kMissing; ++i) {
    const DocumentPrefetch::WholeDocumentResult taken = prefetch.Take(i);
    ASSERT_THAT(taken, IsOk());
  }
  EXPECT_EQ((*first)->bytes, first_bytes);
}

}  // namespace
}  // namespace pipeline
