// The parts stage for a generated 64 MiB text (read in windows, cut, records streamed into the
// table), with compression off and on, on one thread and on a pool of workers, beside two
// baselines measured in the same run: a plain copy of the same bytes into a file in the same
// directory, and libdeflate compressing the same pieces from memory on one thread.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "pipeline/build_database.h"
#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/wine_install_command.h"
#include "platform/zeruz/zeruz_compressor.h"
#include "tables/parts_table.h"
#include "tables/pieces.h"
#include "tables/table_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
using tables::Bytes;

// 64u << 20 is 67,108,864 bytes, the exact size of the document on disk. The throughput figures
// multiply this constant by the iterations, so the corpus has to come out at precisely this
// length.
constexpr std::size_t kCorpusBytes = 64u << 20;

// Lines of 20 to 200 bytes, about one in eight with CP949 Hangul, and now and then a line of
// 12,000 to 40,000 bytes without an LF.
Bytes MakeCorpus() {
  // A constant seed and plain remainders, rather than a standard distribution whose results differ
  // between libraries, give the same corpus in each run, so that times can be compared.
  std::mt19937 random(20000715);
  Bytes corpus;
  corpus.reserve(kCorpusBytes);
  const std::uint8_t hangul[] = {0xC1, 0xA6, 0xB8, 0xF1, 0xB9, 0xAE, 0xBC, 0xAD};
  while (corpus.size() < kCorpusBytes) {
    const std::uint32_t kind = random() % 4000;
    // The length counts the LF: a length of 20 gives 19 text bytes and the LF. One line in 4000 on
    // average (kind 0) gets 12,000 to 39,999 instead and no LF, so it runs straight on into the
    // next line.
    std::size_t length = kind == 0 ? 12000 + random() % 28000 : 20 + random() % 181;
    const bool korean = random() % 8 == 0;
    for (std::size_t i = 0; i + 1 < length && corpus.size() < kCorpusBytes; ++i) {
      // A pair takes i and i + 1, and the extra ++i steps over its second byte, so a Hangul line
      // repeats pair, single byte, pair. The i + 2 < length test keeps a pair from taking the LF's
      // place: at length 20 and i = 18 a single byte is written.
      if (korean && i % 3 == 0 && i + 2 < length) {
        // h is 0, 2, 4 or 6, so the two bytes pushed are always the two halves of one table pair.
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
  // The size is tested once per step, and a pair pushed at one byte short of the limit overshoots
  // by one. The resize cuts that back.
  corpus.resize(kCorpusBytes);
  return corpus;
}

// Owns the directory of all the files of the run. Copy and tables are written beside the corpus,
// so they are measured on the same file system. Any failure while the inputs are made aborts the
// run, since no benchmark has a meaning without them.
struct Workspace {
  std::string dir;
  std::string document;
  std::string utf8_document;  // the same text in UTF-8
  Workspace() {
    const char* base = std::getenv("MARVOK_BENCH_DIR");
    // The process number keeps runs that go on at the same time apart, and the closing slash lets
    // file names be appended directly.
    dir = (base ? std::string(base) : std::filesystem::temp_directory_path().string()) +
          "/marvok-bench-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir);
    document = dir + "corpus.txt";
    platform::posix::PosixFileSystem files;
    const Bytes corpus = MakeCorpus();
    auto file = files.Create(document);
    if (!file.ok() || !(*file)->Write(corpus).ok() || !(*file)->Close().ok()) std::abort();
    utf8_document = dir + "corpus-utf8.txt";
    const platform::posix::IconvCodePage cp949("CP949");
    // Made from the very bytes of the first document, so that both files hold the same text and
    // their times can be set against each other.
    const std::string utf8 = cp949.FromAnsi(
        std::string_view(reinterpret_cast<const char*>(corpus.data()), corpus.size()));
    auto utf8_file = files.Create(utf8_document);
    if (!utf8_file.ok() || !(*utf8_file)->Write(Bytes(utf8.begin(), utf8.end())).ok() ||
        !(*utf8_file)->Close().ok()) {
      std::abort();
    }
  }
  ~Workspace() { std::filesystem::remove_all(dir); }
};

// Built on the first call and destroyed, with its directory, when the process exits. The first
// call costs the whole generation of the corpus, so it must not fall inside a timed loop.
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
    // The time covers reading the whole document into memory, creating the target, writing and
    // closing it. A failure at any of these is found in one test, before Record() can store a
    // time.
    const auto start = Clock::now();
    auto bytes = files.ReadAll(Work().document);
    auto file = files.Create(target);
    if (!bytes.ok() || !file.ok() || !(*file)->Write(*bytes).ok() || !(*file)->Close().ok()) {
      // SkipWithError() only marks the run as failed; the loop has to be left by hand.
      state.SkipWithError("copy failed");
      break;
    }
    Record("copy", start);
  }
  (void)files.Delete(target);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCorpusBytes));
}

// The services the parts stage needs besides the file system, the code page and the compressor:
// silent and fixed.
struct QuietServices : platform::Messages,
                       platform::StatusLine,
                       platform::Clock,
                       platform::ProgramLauncher,
                       platform::Registry,
                       platform::SettingsStore {
  void Show(const std::string& text, const std::string&, platform::MessageIcon) override {
    // Standard error keeps the text of a failed build visible without mixing it into the results
    // on standard output.
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::string InputBox(const std::string&, const std::string&, const std::string& p) override {
    return p;
  }
  void ShowStatus(const std::string&) override {}
  // The same moment on each call, so nothing the build derives from the clock varies between
  // iterations.
  platform::LocalTime Now() override { return {2000, 7, 15, 14, 30, 5}; }
  void Sleep(std::chrono::milliseconds) override {}
  base::Status Start(const std::string&, const std::vector<std::string>&,
                     const platform::EnvironmentVariables&) override {
    return base::Status::Ok();
  }
  std::optional<platform::RegistryValue> Read(platform::RegistryRoot, const std::string&,
                                              const std::string&) override {
    return std::nullopt;
  }
  // Each setting reads as its default, so the settings of the machine have no influence on the
  // measurement.
  std::string Read(const std::string&, const std::string&, const std::string& d) override {
    return d;
  }
  base::Status Write(const std::string&, const std::string&, const std::string&) override {
    return base::Status::Ok();
  }
};

// What the build does for one document: read in windows, cut, convert, (compress,) stream the
// records, patch the count. Arguments: compression, worker threads.
void BM_Pieces(benchmark::State& state) {
  const bool compress = state.range(0) != 0;
  const auto threads = static_cast<std::size_t>(state.range(1));
  platform::posix::PosixFileSystem files;
  platform::posix::IconvCodePage code_page("CP949");
  platform::zeruz::ZeruzCompressor compressor;
  QuietServices quiet;
  platform::posix::WineInstallCommand install_command(files, "",
                                                      "wine");  // the batch hands nothing off
  // The one quiet object fills six of the slots, once for each interface it implements.
  platform::Services services{files, code_page, compressor, quiet, quiet,
                              quiet, quiet,     quiet,      quiet, install_command};
  pipeline::AppState app_state;
  app_state.mode = pipeline::RunMode::kListFile;
  app_state.compress = compress;
  app_state.compression_threads = threads;
  const std::string parts = Work().dir + "DOCPARTS.CVD";

  for (auto _ : state) {
    const auto start = Clock::now();
    // The counter and the results are new in each iteration, so each build starts from the same
    // state. The table's path stays the same, and the file is deleted after the loop.
    tables::PartsIdCounter parts_ids;
    pipeline::BuildResults results;
    // The inner braces make a batch of one document, which is why results[0] is the entry read
    // below, and only after the status was found ok.
    const base::Status s = pipeline::BuildPartsTable({{Work().document}}, parts, app_state,
                                                     parts_ids, services, results);
    if (!s.ok()) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    // Gives "pieces, 1 thread(s)" or "pieces, compressed, 16 thread(s)". main() looks the times up
    // by these exact words; with a different wording here it finds nothing and leaves the ratio
    // out.
    Record(std::string(compress ? "pieces, compressed" : "pieces") + ", " +
               std::to_string(threads) + " thread(s)",
           start);
    state.counters["pieces"] = results[0].part_count;
    state.counters["registered_MiB"] = results[0].registered_size / 1048576.0;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in KiB on Linux and is the high-water mark of the whole process: it never falls,
  // and it includes the making of the corpus and the benchmarks run before.
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  (void)files.Delete(parts);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCorpusBytes));
}

// libdeflate alone: the same converted pieces, compressed from memory at the library's level.
void BM_DeflateAlone(benchmark::State& state) {
  platform::posix::PosixFileSystem files;
  std::vector<Bytes> pieces;
  // The converted pieces, as the build compresses them.
  {
    auto file = tables::OpenDocument(files, Work().document);
    if (!file.ok()) std::abort();
    tables::PieceReader reader(**file);
    Bytes piece;
    while (true) {
      auto size = reader.Next(&piece);
      if (!size.ok()) std::abort();
      if (*size == 0) break;
      // The piece is copied, since the same buffer is handed to Next() again. All pieces are in
      // memory before the loop starts, so reading and cutting are not timed.
      pieces.push_back(piece);
    }
  }
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  // One output buffer serves all pieces, sized by the library's worst case for kMaxPieceBytes of
  // input. libdeflate returns 0 when the output does not fit, which would add nothing to the
  // total.
  Bytes out(libdeflate_zlib_compress_bound(compressor, tables::kMaxPieceBytes));
  std::size_t total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    // Set back for each pass, so that compressed_MiB is the size of one pass and not of all the
    // iterations.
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

// The UTF-8 copy of the corpus, uncompressed on one thread: converted to CP949 while it is cut (the
// first read that tells UTF-8 included), and taken as it is.
void BM_Utf8Pieces(benchmark::State& state) {
  const bool convert = state.range(0) != 0;
  platform::posix::PosixFileSystem files;
  platform::posix::IconvCodePage code_page("CP949");
  platform::zeruz::ZeruzCompressor compressor;
  QuietServices quiet;
  platform::posix::WineInstallCommand install_command(files, "",
                                                      "wine");  // the batch hands nothing off
  platform::Services services{files, code_page, compressor, quiet, quiet,
                              quiet, quiet,     quiet,      quiet, install_command};
  pipeline::AppState app_state;
  app_state.mode = pipeline::RunMode::kListFile;
  app_state.compress = false;
  app_state.convert_utf8 = convert;
  const std::string parts = Work().dir + "DOCPARTS.CVD";
  for (auto _ : state) {
    const auto start = Clock::now();
    tables::PartsIdCounter parts_ids;
    pipeline::BuildResults results;
    const base::Status s = pipeline::BuildPartsTable({{Work().utf8_document}}, parts, app_state,
                                                     parts_ids, services, results);
    if (!s.ok()) {
      state.SkipWithError(s.message().c_str());
      break;
    }
    // These two names are looked up in main() as well and have to match there.
    Record(convert ? "utf-8, converted" : "utf-8, as it is", start);
    state.counters["registered_MiB"] = results[0].registered_size / 1048576.0;
  }
  (void)files.Delete(parts);
  // The rate counts the bytes actually read. The UTF-8 file is longer than kCorpusBytes, because a
  // Hangul syllable takes three bytes there and two in CP949.
  const auto length = files.Length(Work().utf8_document);
  if (length.ok()) state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * *length));
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
// Each pair is {compress, threads}, read back as range(0) and range(1). A new thread count also
// needs an entry in the list in main() to get its ratio printed.
BENCHMARK(BM_Pieces)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 16})
    ->ArgNames({"compress", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_DeflateAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Utf8Pieces)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("convert")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Makes the corpus now, so that the first benchmark does not pay for it inside its timed loop.
  Work();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const auto& best = BestSeconds();
  // A benchmark that was filtered out or failed at once has no entry and gives 0.0. The callers
  // test for > 0 before they divide.
  auto get = [&](const char* name) {
    auto it = best.find(name);
    return it == best.end() ? 0.0 : it->second;
  };
  const double mib = static_cast<double>(kCorpusBytes) / 1048576.0;
  std::printf("\nbest of the iterations, %.0f MiB document:\n", mib);
  for (const auto& [name, seconds] : best) {
    // 0.25 s prints as 250.0 ms and 256.0 MiB/s. The UTF-8 rows are also reckoned with 64 MiB, the
    // size of the CP949 text.
    std::printf("  %-20s %8.1f ms  %8.1f MiB/s\n", name.c_str(), seconds * 1e3, mib / seconds);
  }
  const double copy = get("copy");
  const double deflate = get("deflate alone");
  const unsigned cores = std::thread::hardware_concurrency();
  if (copy > 0 && get("pieces, 1 thread(s)") > 0) {
    std::printf("uncompressed time / plain copy:                 %.2f\n",
                get("pieces, 1 thread(s)") / copy);
  }
  for (const char* threads : {"1", "2", "16"}) {
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // is valid throughout the call of get().
    const double compressed =
        get((std::string("pieces, compressed, ") + threads + " thread(s)").c_str());
    if (deflate > 0 && compressed > 0) {
      // Below 1 the build's workers beat one libdeflate thread: 0.5 s against 2.0 s prints 0.25.
      // The core count is printed because it limits what 16 threads can gain.
      std::printf("compressed, %2s thread(s) / libdeflate, 1 thread: %.2f (%u cores)\n", threads,
                  compressed / deflate, cores);
    }
  }
  if (get("utf-8, as it is") > 0 && get("utf-8, converted") > 0) {
    std::printf("utf-8 converted / as it is:                     %.2f\n",
                get("utf-8, converted") / get("utf-8, as it is"));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MiB (document %.0f MiB)\n", usage.ru_maxrss / 1024.0,
              mib);
  return 0;
}
