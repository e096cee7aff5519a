// A build ended by SIGINT, SIGTERM or SIGHUP: the program's own handlers remove the temporary
// tables and end it with 128 + the signal, leaving no table under a real name. The signal comes
// from a compressor that raises it at a chosen piece, so nothing depends on timing.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/build_database.h"
#include "platform/posix/posix_file_system.h"
#include "platform/system_services.h"
#include "platform/zeruz/zeruz_compressor.h"
#include "tests/support/fakes.h"
#include "tests/support/scratch_dir.h"

namespace pipeline {
namespace {

using test_support::ReadTextFile;
using test_support::ScratchDir;
using test_support::WriteTextFile;

// Compresses with the library, and raises `signal_number` at its `at`-th call.
class RaisingCompressor : public platform::Compressor {
 public:
  RaisingCompressor(int signal_number, int at) : signal_(signal_number), at_(at) {}
  base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                      std::vector<std::uint8_t>& output) override {
    if (++calls_ == at_) ::raise(signal_);
    return zeruz_.Compress(input, output);
  }

 private:
  platform::zeruz::ZeruzCompressor zeruz_;
  int signal_;
  int at_;
  std::atomic<int> calls_{0};
};

// Builds the documents of `dir` in `dir`, as the batch modes do, until the signal ends it.
void BuildUntilTheSignal(const std::string& dir, int signal_number, std::size_t threads) {
  platform::InstallInterruptHandlers();
  if (::chdir(dir.c_str()) != 0) ::_exit(2);
  platform::posix::PosixFileSystem files;
  RaisingCompressor compressor(signal_number, 30);
  test_support::FakeServices fake;
  platform::Services services =
      platform::ReplaceServices(fake.services(), {.files = &files, .compressor = &compressor});
  AppState state;
  state.mode = RunMode::kCommandLine;
  state.compress = true;
  state.compression_threads = threads;
  tables::PartsIdCounter parts_ids;
  (void)BuildDatabase({{dir + "/a.txt", "A", ""}, {dir + "/b.txt", "B", ""}}, state, parts_ids,
                      services);
  ::_exit(0);  // the signal did not end the build
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(InterruptTest, ASignalRemovesTheTemporaryTablesAndEndsWith128PlusItsNumber) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const struct {
    int signal_number;
    std::size_t threads;
  } cases[] = {{SIGTERM, 1}, {SIGINT, 1}, {SIGHUP, 1}, {SIGTERM, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal_number) + " with " + std::to_string(c.threads) +
                 " thread(s)");
    ScratchDir dir;
    std::string text;
    while (text.size() < 600'000) text += "line " + std::to_string(text.size()) + "\n";
    WriteTextFile(dir / "a.txt", text);
    WriteTextFile(dir / "b.txt", text);
    WriteTextFile(dir / "DOCPARTS.CVD", "an old table");
    WriteTextFile(dir / "DOCPARTS.CVD-2", "the user's");
    EXPECT_EXIT(BuildUntilTheSignal(dir.path(), c.signal_number, c.threads),
                ::testing::ExitedWithCode(128 + c.signal_number), "");
    // The temporary tables are gone; the older table stays whole.
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"DOCPARTS.CVD", "DOCPARTS.CVD-2", "a.txt", "b.txt"}));
    EXPECT_EQ(ReadTextFile(dir / "DOCPARTS.CVD"), "an old table");
  }
}

}  // namespace
}  // namespace pipeline
