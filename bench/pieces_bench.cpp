// Cutting, piece files and parts records for a generated 64 MiB text, with compression off and
// on, beside two baselines measured in the same run: a plain copy of the same bytes into a file in
// the same directory, and libdeflate compressing the same pieces from memory. Prints the ratios and
// the peak memory at the end.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/zeruz_compressor.h"
#include "tables/parts_table.h"
#include "tables/pieces.h"
#include "tables/table_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using tables::Bytes;

constexpr std::size_t kCorpusBytes = 64u << 20;

// Lines of 20 to 200 bytes, about one in eight with CP949 Hangul, and now and then a line of
// 12,000 to 40,000 bytes without an LF.
Bytes MakeCorpus() {
  std::mt19937 random(20000715);
  Bytes corpus;
  corpus.reserve(kCorpusBytes);
  const std::uint8_t hangul[] = {0xC1, 0xA6, 0xB8, 0xF1, 0xB9, 0xAE, 0xBC, 0xAD};
  while (corpus.size() < kCorpusBytes) {
    const std::uint32_t kind = random() % 4000;
    std::size_t length = kind == 0 ? 12000 + random() % 28000 : 20 + random() % 181;
    const bool korean = random() % 8 == 0;
    for (std::size_t i = 0; i + 1 < length && corpus.size() < kCorpusBytes; ++i) {
      if (korean && i % 3 == 0 && i + 2 < length) {
        const std::size_t h = 2 * (random() % 4);
        corpus.push_back(hangul[h]);
        corpus.push_back(hangul[h + 1]);
        ++i;
      } else {
        corpus.push_back(static_cast<std::uint8_t>(random() % 7 == 0 ? ' ' : 'a' + random() % 26));
      }
    }
    if (corpus.size() < kCorpusBytes && kind != 0) corpus.push_back('\n');
  }
  corpus.resize(kCorpusBytes);
  return corpus;
}

struct Workspace {
  std::string dir;
  std::string document;
  Workspace() {
    const char* base = std::getenv("MARVOK_BENCH_DIR");
    dir = (base ? std::string(base) : std::filesystem::temp_directory_path().string()) +
          "/marvok-bench-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    document = dir + "corpus.txt";
    platform::posix::PosixFileSystem files;
    const Bytes corpus = MakeCorpus();
    auto file = files.Create(document);
    if (!file.ok() || !(*file)->Write(corpus).ok() || !(*file)->Close().ok()) std::abort();
  }
  ~Workspace() { std::filesystem::remove_all(dir); }
};

Workspace& Work() {
  static Workspace work;
  return work;
}

// Best wall time per benchmark, for the ratios printed at the end.
std::map<std::string, double>& BestSeconds() {
  static std::map<std::string, double> best;
  return best;
}

void Record(const std::string& name, Clock::time_point start) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  auto [it, fresh] = BestSeconds().try_emplace(name, seconds);
  if (!fresh) it->second = std::min(it->second, seconds);
}

// The plain copy: read the document, write its bytes to a new file beside it.
void BM_PlainCopy(benchmark::State& state) {
  platform::posix::PosixFileSystem files;
  const std::string target = Work().dir + "copy.txt";
  for (auto _ : state) {
    const auto start = Clock::now();
    auto bytes = files.ReadAll(Work().document);
    auto file = files.Create(target);
    if (!bytes.ok() || !file.ok() || !(*file)->Write(*bytes).ok() || !(*file)->Close().ok()) {
      state.SkipWithError("copy failed");
      break;
    }
    Record("copy", start);
  }
  (void)files.Delete(target);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCorpusBytes));
}

// What the build does for one document: read, cut, piece files, records, delete, patch.
void BM_Pieces(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  platform::posix::PosixFileSystem files;
  platform::posix::IconvCodePage code_page("CP949");
  platform::posix::ZeruzCompressor compressor;
  const tables::PieceServices services{files, compressor, {}};
  const std::string parts = Work().dir + "DOCPARTS.CVD";

  std::int64_t pieces_made = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto table = files.Create(parts);
    if (!table.ok()) std::abort();
    platform::Status s = tables::WritePartsTableHeader(**table, code_page);
    Bytes buffer;
    auto length = tables::ReadDocument(files, Work().document, buffer);
    std::vector<std::string> pieces;
    std::int32_t size = 0;
    auto count = tables::SplitDocument(buffer, *length, parts, compress, services, pieces, size);
    if (!s.ok() || !count.ok() || *count < 1) {
      state.SkipWithError("split failed");
      break;
    }
    tables::PartsIdCounter parts_ids;
    s = tables::WritePartRecords(**table, pieces, "20000715143005000", parts_ids, files, code_page);
    if (s.ok()) s = tables::DeletePieceFiles(files, pieces);
    buffer = Bytes();
    if (s.ok()) s = (*table)->Close();
    if (s.ok()) s = tables::PatchRecordCount(files, parts, *count);
    if (!s.ok()) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    Record(compress ? "pieces, compressed" : "pieces", start);
    pieces_made = *count;
    state.counters["registered_MiB"] = size / 1048576.0;
  }
  state.counters["pieces"] = static_cast<double>(pieces_made);
  // Peak so far: the corpus generation, the copy and this benchmark, each about one document.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  (void)files.Delete(parts);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCorpusBytes));
}

// The floor that piece files set: the same chunks written as files, read back into a table file
// and deleted, with no cutting, conversion or encoding. Shows what the file traffic alone costs.
void BM_PieceFileFloor(benchmark::State& state) {
  platform::posix::PosixFileSystem files;
  const std::string parts = Work().dir + "FLOOR.CVD";
  for (auto _ : state) {
    const auto start = Clock::now();
    auto document = files.ReadAll(Work().document);
    auto table = files.Create(parts);
    if (!document.ok() || !table.ok()) std::abort();
    const auto length = static_cast<std::int32_t>(document->size());
    document->push_back(0);
    const auto chunks = tables::CutDocument(*document, length);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      const std::string path = tables::PiecePath(parts, k);
      auto piece = files.Create(path);
      const auto bytes =
          std::span(*document).subspan(chunks[k].start, chunks[k].end - chunks[k].start + 1);
      if (!piece.ok() || !(*piece)->Write(bytes).ok() || !(*piece)->Close().ok()) std::abort();
    }
    for (std::size_t k = 0; k < chunks.size(); ++k) {
      const std::string path = tables::PiecePath(parts, k);
      auto bytes = files.ReadAll(path);
      if (bytes.ok()) bytes->push_back(0);
      if (!bytes.ok() || !(*table)->Write(*bytes).ok() || !files.Delete(path).ok()) std::abort();
    }
    if (!(*table)->Close().ok()) std::abort();
    Record("piece-file floor", start);
  }
  (void)files.Delete(parts);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCorpusBytes));
}

// libdeflate alone: the same converted pieces, compressed from memory at the library's level.
void BM_DeflateAlone(benchmark::State& state) {
  platform::posix::PosixFileSystem files;
  auto document = files.ReadAll(Work().document);
  if (!document.ok()) std::abort();
  const auto length = static_cast<std::int32_t>(document->size());
  document->push_back(0);
  std::vector<Bytes> pieces;
  // The converted pieces, as the piece files hold them before compression.
  {
    for (const tables::Chunk& c : tables::CutDocument(*document, length)) {
      Bytes piece;
      for (std::size_t j = c.start; j <= c.end; ++j) {
        const std::uint8_t x = (*document)[j];
        if (x != 0x0A) {
          piece.push_back(x);
        } else if (j != c.start && (*document)[j - 1] != 0x0D) {
          piece.push_back(0x0D);
        }
      }
      pieces.push_back(std::move(piece));
    }
  }
  document->clear();
  document->shrink_to_fit();
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  Bytes out(libdeflate_zlib_compress_bound(compressor, tables::kMaxPieceBytes));
  std::size_t total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    total = 0;
    for (const Bytes& piece : pieces) {
      total +=
          libdeflate_zlib_compress(compressor, piece.data(), piece.size(), out.data(), out.size());
    }
    benchmark::DoNotOptimize(total);
    Record("deflate alone", start);
  }
  libdeflate_free_compressor(compressor);
  state.counters["compressed_MiB"] = static_cast<double>(total) / 1048576.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCorpusBytes));
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Pieces)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("compress")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_PieceFileFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeflateAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Work();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const auto& best = BestSeconds();
  auto get = [&](const char* name) {
    auto it = best.find(name);
    return it == best.end() ? 0.0 : it->second;
  };
  const double mib = static_cast<double>(kCorpusBytes) / 1048576.0;
  std::printf("\nbest of the iterations, %.0f MiB document:\n", mib);
  for (const auto& [name, seconds] : best) {
    std::printf("  %-20s %8.1f ms  %8.1f MiB/s\n", name.c_str(), seconds * 1e3, mib / seconds);
  }
  if (get("copy") > 0 && get("pieces") > 0) {
    std::printf("uncompressed throughput / plain copy: %.2f (target >= 0.5)\n",
                get("copy") / get("pieces"));
  }
  if (get("copy") > 0 && get("piece-file floor") > 0) {
    std::printf("piece-file floor / plain copy:         %.2f (file traffic alone)\n",
                get("copy") / get("piece-file floor"));
  }
  if (get("deflate alone") > 0 && get("pieces, compressed") > 0) {
    std::printf("compressed time / libdeflate alone:   %.2f (target <= 1.3)\n",
                get("pieces, compressed") / get("deflate alone"));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MiB (document %.0f MiB)\n", usage.ru_maxrss / 1024.0,
              mib);
  return 0;
}
