// Builds that compress on a pool of workers: the very bytes of a build on one thread, whatever the
// number of workers, and the failures of a piece reported for its document as on one thread.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "pipeline/build_database.h"
#include "platform/zeruz/zeruz_compressor.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/table_checks.h"

namespace pipeline {
namespace {

using base::StatusCode;
using platform::MessageIcon;
using test_support::IsOk;
using test_support::StatusIs;
using Box = test_support::RecordingMessages::Box;
using Tables = std::map<std::string, platform::Bytes>;

// Documents of many sizes: short and long lines, CR LF and LF, Korean bytes, some larger than a
// read window and some smaller than a piece.
std::vector<std::string> Corpus() {
  std::mt19937 random(4242);
  std::vector<std::string> documents;
  for (int d = 0; d < 40; ++d) {
    const std::size_t length = d % 9 == 0 ? 300'000 + random() % 200'000 : 200 + random() % 60'000;
    std::string text;
    while (text.size() < length) {
      text += "문서 " + std::to_string(d) + " 줄 " + std::to_string(random() % 100'000) + " ";
      text += std::string(random() % (d % 4 == 0 ? 4'000 : 90), static_cast<char>('a' + d % 26));
      text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    text.resize(length);
    documents.push_back(text);
  }
  return documents;
}

// One list-file build of `documents` with `threads` workers; gives the tables it made.
Tables Build(const std::vector<std::string>& documents, bool compress, std::size_t threads,
             platform::Compressor* compressor = nullptr) {
  test_support::FakeServices fake;
  platform::zeruz::ZeruzCompressor zeruz;
  platform::Services services = platform::ReplaceServices(
      fake.services(), {.compressor = compressor != nullptr ? compressor : &zeruz});
  AppState state;
  state.mode = RunMode::kListFile;
  state.compress = compress;
  state.compression_threads = threads;
  state.doc_set_active = true;
  state.doc_set_name = "묶음";
  state.doc_set_id = "20000715142950999";
  DocumentBatch batch;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    batch.push_back({"/docs/" + std::to_string(i) + ".txt", "T" + std::to_string(i), ""});
    fake.files.PutFile(batch.back().path, std::string_view(documents[i]));
  }
  tables::PartsIdCounter parts_ids;
  EXPECT_THAT(BuildDatabase(batch, state, parts_ids, services), IsOk());
  EXPECT_TRUE(fake.messages.boxes().empty());
  Tables tables;
  for (const char* name : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
    tables[name] = fake.files.GetFile(std::string("/cwd/") + name).value_or(platform::Bytes{});
  }
  return tables;
}

TEST(ParallelBuildTest, AnyNumberOfWorkersWritesTheBytesOfOneThread) {
  const std::vector<std::string> corpus = Corpus();
  for (const bool compress : {true, false}) {
    SCOPED_TRACE(compress ? "compressed" : "uncompressed");
    const Tables one = Build(corpus, compress, 1);
    ASSERT_GT(test_support::ReadBack(one.at("DOCPARTS.CVD")).record_count, 200);
    for (const std::size_t threads : {2u, 3u, 16u}) {
      SCOPED_TRACE(threads);
      const Tables many = Build(corpus, compress, threads);
      for (const auto& [name, bytes] : one) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(test_support::BytesEqual(bytes, many.at(name)));
      }
    }
  }
}

// UTF-8 documents are checked and converted on workers too, compressed or not: the bytes of one
// thread. Some are longer than the windows converted at a time, one is not UTF-8 at its very end.
TEST(ParallelBuildTest, Utf8DocumentsConvertOnWorkersToTheBytesOfOneThread) {
  std::vector<std::string> corpus = Corpus();
  corpus.push_back(std::string(3'000'000, 'a') + "한글 문서\n");
  corpus.push_back(std::string("\xEF\xBB\xBF") + std::string(2'500'000, 'b') + "끝\xFF");
  for (std::string& text : corpus) text += "\n😀 가나다 é\n";
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "uncompressed");
    const Tables one = Build(corpus, compress, 1);
    for (const std::size_t threads : {2u, 16u}) {
      SCOPED_TRACE(threads);
      const Tables many = Build(corpus, compress, threads);
      for (const auto& [name, bytes] : one) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(test_support::BytesEqual(bytes, many.at(name)));
      }
    }
  }
}

// The golden build, on workers: byte for byte the stored tables.
TEST(ParallelBuildTest, TheGoldenBuildOnWorkersMatchesTheGoldenFiles) {
  std::vector<std::string> documents;
  for (const char* name : {"notes.txt", "memo.txt"}) {
    const platform::Bytes bytes =
        test_support::ReadTestData(std::string("build_document_set/") + name);
    documents.emplace_back(bytes.begin(), bytes.end());
  }
  test_support::FakeServices fake;
  // The golden build is uncompressed; titles and names as in tests/data/build_document_set.
  fake.files.PutFile("/docs/notes.txt", std::string_view(documents[0]));
  fake.files.PutFile("/docs/memo.txt", std::string_view(documents[1]));
  AppState state;
  state.mode = RunMode::kListFile;
  state.compress = false;
  state.compression_threads = 8;
  state.doc_set_active = true;
  state.doc_set_name = "묶음";
  state.doc_set_id = "20000715142950999";
  tables::PartsIdCounter parts_ids;
  ASSERT_THAT(
      BuildDatabase({{"/docs/notes.txt", "Notes", ""}, {"/docs/memo.txt", "메모", "짧은 글"}},
                    state, parts_ids, fake.services()),
      IsOk());
  for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
    SCOPED_TRACE(table);
    EXPECT_TRUE(test_support::BytesEqual(
        test_support::ReadTestData(std::string("build_document_set/expected/") + table),
        *fake.files.GetFile("/cwd/" + std::string(table))));
  }
}

// A piece that does not compress fails its document, reported in batch order: the failure of a
// document read earlier comes before the message of a document read later, however the workers
// finished.
TEST(ParallelBuildTest, ACompressionFailureFailsItsDocumentInOrder) {
  for (const std::size_t threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    test_support::FakeServices fake;
    fake.compressor.FailInputsHolding(test_support::ToBytes("BROKEN"));
    std::string b(30'000, 'b');
    b.replace(15'000, 6, "BROKEN");  // the second of b's three pieces
    fake.files.PutFile("/docs/a.txt", std::string(50'000, 'a'));
    fake.files.PutFile("/docs/b.txt", std::string_view(b));
    fake.files.PutFile("/docs/c.txt", std::string(40'000, 'c'));
    AppState state;
    state.mode = RunMode::kListFile;
    state.compress = true;
    state.compression_threads = threads;
    tables::PartsIdCounter parts_ids;
    BuildResults results;
    const DocumentBatch batch{{"/docs/a.txt", "A", ""},
                              {"/docs/b.txt", "B", ""},
                              {"/docs/c.txt", "C", ""},
                              {"/docs/gone.txt", "G", ""}};
    EXPECT_THAT(BuildPartsTable(batch, "/cwd/parts", state, parts_ids, fake.services(), results),
                StatusIs(StatusCode::kFailed));
    EXPECT_EQ(fake.messages.boxes(),
              (std::vector<Box>{
                  {"압축 실패: 압축기가 조각 문서를 압축하지 못했습니다 (압축기가 10240바이트 "
                   "조각에서 실패했습니다).",
                   "에러 발생", MessageIcon::kStop},
                  {"/docs/b.txt 문서 생성 실패", "에러 발생", MessageIcon::kStop},
                  {"/docs/gone.txt을(를) 읽지 못했습니다.\r\nNo such file or directory", "Marvok",
                   MessageIcon::kStop}}));
    std::vector<std::int32_t> part_counts;
    for (const DocumentResult& result : results) part_counts.push_back(result.part_count);
    EXPECT_EQ(part_counts, (std::vector<std::int32_t>{5, 0, 4, 0}));
    EXPECT_EQ(parts_ids.next, 9);
    // The fake's output is "Z:" and the piece: two bytes more for each piece.
    EXPECT_EQ(results[0].registered_size, 50'001 + 5 * 2);
  }
}

}  // namespace
}  // namespace pipeline
