#include "platform/zeruz/zeruz.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/posix/zeruz_compressor.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

namespace platform::posix {
namespace {

using platform::testing::ReadTextFile;
using platform::testing::ScratchDir;
using platform::testing::WriteTextFile;
using test_support::IsOk;
using test_support::StatusIs;
using ::testing::HasSubstr;

// Inflates with zlib, a decoder independent of the one that wrote the stream.
std::string Inflate(const std::string& stream, std::size_t size) {
  std::string out(size, '\0');
  uLongf out_size = static_cast<uLongf>(size);
  const int result =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                 reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  EXPECT_EQ(result, Z_OK);
  out.resize(out_size);
  return out;
}

TEST(ZeruzTest, CompressesToAZlibStream) {
  ScratchDir dir;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " 제목 <없음>\r";
  const struct {
    const char* name;
    std::string content;
  } cases[] = {{"empty", ""}, {"one byte", "x"}, {"text", text}};
  ZeruzCompressor compressor;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir / "DOCPARTS.CVD-1";
    const std::string target = source + ".cvz";
    WriteTextFile(source, c.content);
    WriteTextFile(target, std::string(100000, 'o'));  // an old, longer target is replaced
    const Result<std::int32_t> size = compressor.Compress(source, target);
    const std::string stream = ReadTextFile(target);
    ASSERT_THAT(size, IsOk());
    EXPECT_EQ(static_cast<std::size_t>(*size), stream.size());
    EXPECT_EQ(static_cast<unsigned char>(stream[0]), 0x78);  // zlib header, deflate 32K window
    EXPECT_EQ(Inflate(stream, c.content.size() + 1), c.content);
    EXPECT_EQ(ReadTextFile(source), c.content);
  }
  EXPECT_LT(ReadTextFile(dir / "DOCPARTS.CVD-1.cvz").size(), text.size() / 4);
}

TEST(ZeruzTest, FailuresGiveZeroAndLeaveNoTarget) {
  ScratchDir dir;
  const std::string source = dir / "piece";
  WriteTextFile(source, "some text");
  EXPECT_EQ(Compress((dir / "missing").c_str(), (dir / "out").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  EXPECT_EQ(Compress(dir.path().c_str(), (dir / "out").c_str()), 0);  // a directory, not a file
  EXPECT_EQ(Compress(source.c_str(), (dir / "no-such-dir/out").c_str()), 0);
  EXPECT_EQ(Compress(source.c_str(), dir.path().c_str()), 0);  // a directory where the target goes
  EXPECT_EQ(Compress(nullptr, source.c_str()), 0);

  // A link at the target is replaced, never followed.
  const std::string victim = dir / "victim";
  WriteTextFile(victim, "precious");
  ASSERT_EQ(::symlink(victim.c_str(), (dir / "linked").c_str()), 0);
  EXPECT_GT(Compress(source.c_str(), (dir / "linked").c_str()), 0);
  EXPECT_EQ(ReadTextFile(victim), "precious");
}

// The compressor over the library: a result of 0 or less is a failure that names the piece, and
// the library's positive result is the length, whatever the target holds.
TEST(ZeruzCompressorTest, ALibraryResultBelowOneIsAFailure) {
  ScratchDir dir;
  const std::string source = dir / "DOCPARTS.CVD-0";
  EXPECT_THAT(ZeruzCompressor().Compress(source, source + ".cvz"),
              StatusIs(StatusCode::kToolFailed, HasSubstr(source)));

  const struct {
    ZeruzCompressor::Entry entry;
    std::optional<std::int32_t> length;
  } cases[] = {
      {[](const char*, const char*) -> std::int32_t { return 0; }, std::nullopt},
      {[](const char*, const char*) -> std::int32_t { return -5; }, std::nullopt},
      {[](const char*, const char*) -> std::int32_t { return 1; }, 1},
      {[](const char*, const char*) -> std::int32_t { return 812; }, 812},
  };
  for (const auto& c : cases) {
    const Result<std::int32_t> result = ZeruzCompressor(c.entry).Compress("/p-0", "/p-0.cvz");
    if (c.length) {
      ASSERT_THAT(result, IsOk());
      EXPECT_EQ(*result, *c.length);
    } else {
      EXPECT_THAT(result, StatusIs(StatusCode::kToolFailed, HasSubstr("/p-0")));
    }
  }
}

}  // namespace
}  // namespace platform::posix
