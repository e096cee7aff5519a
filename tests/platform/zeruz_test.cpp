#include "platform/zeruz/zeruz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/zeruz/zeruz_compressor.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/zlib_stream.h"

namespace platform::zeruz {
namespace {

using test_support::Inflate;
using test_support::IsOk;
using test_support::ReadTextFile;
using test_support::ScratchDir;
using test_support::StatusIs;
using test_support::WriteTextFile;
using ::testing::HasSubstr;

TEST(ZeruzTest, CompressesToAZlibStream) {
  ScratchDir dir;
  std::string text;
  // Many similar lines compress well, which the size check at the end of the test relies on.
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " 제목 <없음>\r";
  const struct {
    const char* name;
    std::string content;
  } cases[] = {{"empty", ""}, {"one byte", "x"}, {"text", text}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir / "DOCPARTS.CVD-1";
    const std::string target = source + ".cvz";
    WriteTextFile(source, c.content);
    // The old target is far longer than any of these streams. If it were overwritten without being
    // cut, its tail would remain and the length comparison would fail.
    WriteTextFile(target, std::string(100000, 'o'));  // an old, longer target is replaced
    const std::int32_t size = Compress(source.c_str(), target.c_str());
    const std::string stream = ReadTextFile(target);
    // Even empty content gives a stream of some bytes, so 0 is free to mean failure. Stopping here
    // also keeps stream[0] from being read after a failed call.
    ASSERT_GT(size, 0);
    EXPECT_EQ(static_cast<std::size_t>(size), stream.size());
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);  // zlib header, deflate 32K window
    EXPECT_EQ(Inflate(stream, c.content.size() + 1), c.content);
    EXPECT_EQ(ReadTextFile(source), c.content);
  }
  // The cases share one target name and the text case runs last, so the file now holds its stream.
  // Reordering the cases would break this check.
  EXPECT_LT(ReadTextFile(dir / "DOCPARTS.CVD-1.cvz").size(), text.size() / 4);
}

// A failure can lie with the source or with the target, and each call below spoils just one of
// them.
TEST(ZeruzTest, FailuresGiveZeroAndLeaveNoTarget) {
  ScratchDir dir;
  const std::string source = dir / "piece";
  WriteTextFile(source, "some text");
  EXPECT_EQ(Compress((dir / "missing").c_str(), (dir / "out").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  EXPECT_EQ(Compress(dir.path().c_str(), (dir / "out").c_str()), 0);  // a directory, not a file
  // A missing parent directory is not created for the target.
  EXPECT_EQ(Compress(source.c_str(), (dir / "no-such-dir/out").c_str()), 0);
  EXPECT_EQ(Compress(source.c_str(), dir.path().c_str()), 0);  // a directory where the target goes
  // The target named here is the real source file, which must survive the failed call because it
  // is compressed again below.
  EXPECT_EQ(Compress(nullptr, source.c_str()), 0);

  // A link at the target is replaced, never followed.
  const std::string victim = dir / "victim";
  WriteTextFile(victim, "precious");
  ASSERT_EQ(::symlink(victim.c_str(), (dir / "linked").c_str()), 0);
  // Opening the target through the link would have overwritten the victim. The call must succeed
  // and still leave that file's text alone.
  EXPECT_GT(Compress(source.c_str(), (dir / "linked").c_str()), 0);
  EXPECT_EQ(ReadTextFile(victim), "precious");
}

// The buffer entry point makes the very stream that Compress() writes for a file of the same
// bytes, whatever the thread; a target too small for the stream is a failure, not a cut stream.
TEST(ZeruzTest, TheBufferEntryPointMakesTheFilesStream) {
  ScratchDir dir;
  std::string text;
  // The multiplication scatters the numbers (0, 919, 838 and so on), so these lines are less
  // regular than a plain count.
  for (int i = 0; i < 300; ++i) text += "줄 " + std::to_string(i * 7919 % 1000) + " text\r";
  for (const std::string& content : {std::string(), std::string("x"), text}) {
    SCOPED_TRACE(content.size());
    WriteTextFile(dir / "in", content);
    ASSERT_GT(Compress((dir / "in").c_str(), (dir / "out").c_str()), 0);
    const std::string from_file = ReadTextFile(dir / "out");

    // The bound gives room enough for the stream before its length is known, so only the first
    // size bytes are compared below.
    std::vector<unsigned char> target(CompressBufferBound(content.size()));
    const std::int32_t size =
        CompressBuffer(content.data(), content.size(), target.data(), target.size());
    ASSERT_GT(size, 0);
    EXPECT_EQ(std::string(target.begin(), target.begin() + size), from_file);

    // The join comes before the result is read and before the captured locals go out of scope, so
    // no lock is needed. If the call failed, max gives an empty range instead of one that runs
    // backwards, and the comparison then fails.
    std::string from_thread;
    std::thread([&] {
      std::vector<unsigned char> other(CompressBufferBound(content.size()));
      const std::int32_t n =
          CompressBuffer(content.data(), content.size(), other.data(), other.size());
      from_thread.assign(other.begin(), other.begin() + std::max(n, 0));
    }).join();
    EXPECT_EQ(from_thread, from_file);

    // One byte less than the exact length is the tightest room that must be refused.
    EXPECT_EQ(CompressBuffer(content.data(), content.size(), target.data(),
                             static_cast<std::size_t>(size) - 1),
              0);
  }
  // The room is ample for such short input, so the null pointer is the only reason for each
  // failure.
  unsigned char room[64];
  EXPECT_EQ(CompressBuffer(nullptr, 5, room, sizeof room), 0);
  EXPECT_EQ(CompressBuffer("abc", 3, nullptr, 64), 0);
}

// The compressor over the library: a result of 0 or less, or one beyond the room it was given, is
// a failure; the library's positive result is the output's length.
TEST(ZeruzCompressorTest, ALibraryResultBelowOneIsAFailure) {
  const std::vector<std::uint8_t> input(100, 'a');
  std::vector<std::uint8_t> output;
  // Without an argument the compressor calls the real library. The output starts empty, so making
  // room for the stream is the compressor's work.
  ASSERT_THAT(ZeruzCompressor().Compress(input, output), IsOk());
  EXPECT_EQ(output[0], 0x78);
  EXPECT_EQ(Inflate(std::string(output.begin(), output.end()), 200), std::string(100, 'a'));

  // These functions write nothing, so only the handling of the returned number is tested. The
  // third claims one byte more than the room it was given, which must be refused before the output
  // is cut to that length.
  const struct {
    ZeruzCompressor::Entry entry;
    std::optional<std::int32_t> length;
  } cases[] = {
      {[](const void*, std::size_t, void*, std::size_t) -> std::int32_t { return 0; },
       std::nullopt},
      {[](const void*, std::size_t, void*, std::size_t) -> std::int32_t { return -5; },
       std::nullopt},
      {[](const void*, std::size_t, void*, std::size_t room) -> std::int32_t {
         return static_cast<std::int32_t>(room) + 1;
       },
       std::nullopt},
      {[](const void*, std::size_t, void*, std::size_t) -> std::int32_t { return 1; }, 1},
      {[](const void*, std::size_t, void*, std::size_t) -> std::int32_t { return 12; }, 12},
  };
  for (const auto& c : cases) {
    const base::Result<std::int32_t> result = ZeruzCompressor(c.entry).Compress(input, output);
    if (c.length) {
      ASSERT_THAT(result, IsOk());
      EXPECT_EQ(*result, *c.length);
      // The output is cut from the room offered to the length reported, for example to 12 bytes.
      EXPECT_EQ(output.size(), static_cast<std::size_t>(*c.length));
    } else {
      // The message names the input's length, 100 bytes here.
      EXPECT_THAT(result, StatusIs(base::StatusCode::kToolFailed, HasSubstr("100바이트")));
    }
  }
}

}  // namespace
}  // namespace platform::zeruz
