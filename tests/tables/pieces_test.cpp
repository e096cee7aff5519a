#include "tables/pieces.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/zeruz_compressor.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

namespace tables {

void PrintTo(const Chunk& c, std::ostream* os) { *os << "[" << c.start << ", " << c.end << "]"; }

namespace {

using fakes::BytesEqual;
using fakes::Hex;
using fakes::ToBytes;
using platform::StatusCode;
using test_support::IsOk;
using test_support::StatusIs;
using ::testing::HasSubstr;

// A read buffer: the document's bytes and the trailing zero.
Bytes ReadBuffer(const Bytes& document) {
  Bytes buffer = document;
  buffer.push_back(0);
  return buffer;
}

// `length` bytes of 'a' with LF at the given indices.
Bytes Document(std::size_t length, std::initializer_list<std::size_t> lfs = {}) {
  Bytes document(length, 'a');
  for (std::size_t lf : lfs) document[lf] = 0x0A;
  return document;
}

Bytes Repeat(std::string_view text, std::size_t times) {
  Bytes out;
  for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), text.begin(), text.end());
  return out;
}

// The piece writer's services over the fakes, announcing nothing.
PieceServices Over(fakes::FakeServices& fake) { return {fake.files, fake.compressor, {}}; }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(CutDocumentTest, CutsAtTheLastLfInTheWindow) {
  struct Case {
    const char* name;
    Bytes document;
    std::vector<Chunk> expected;
  };
  const Case cases[] = {
      {"100 bytes, LF at 99: the zero byte joins", Document(100, {99}), {{0, 100}}},
      {"100 bytes, no LF", Document(100), {{0, 100}}},
      {"5,000 bytes, LF at 4,999: no zero byte", Document(5000, {4999}), {{0, 4999}}},
      {"5,000 bytes, last LF at 3,000", Document(5000, {1000, 3000}), {{0, 3000}, {3001, 5000}}},
      {"5,000 bytes, only LF at 500", Document(5000, {500}), {{0, 5000}}},
      {"10,240 bytes, no LF", Document(10240), {{0, 10239}}},
      {"10,241 bytes, no LF", Document(10241), {{0, 10239}, {10240, 10241}}},
      {"25,000 bytes, no LF", Document(25000), {{0, 10239}, {10240, 20479}, {20480, 25000}}},
      {"one byte", Document(1), {{0, 1}}},
      {"LF at 1,024 is a cut", Document(2000, {1024}), {{0, 1024}, {1025, 2000}}},
      {"LF at 1,023 is not", Document(2000, {1023}), {{0, 2000}}},
      {"LF at the window's last index",
       Document(20000, {10239, 10240}),
       {{0, 10239}, {10240, 20000}}},
      {"the 1,024 floor counts from each piece's start",
       Document(12000, {10740}),
       {{0, 10239}, {10240, 12000}}},
      {"a later LF wins over an earlier one",
       Document(30000, {2000, 9000, 10300, 19000}),
       {{0, 9000}, {9001, 19000}, {19001, 29240}, {29241, 30000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes buffer = ReadBuffer(c.document);
    EXPECT_EQ(CutDocument(buffer, static_cast<std::int32_t>(c.document.size())), c.expected);
  }
}

TEST(CutDocumentTest, EveryPieceEndsAtAnLfOrIsFull) {
  Bytes document;
  for (std::size_t line = 0; document.size() < 200'000; ++line) {
    document.insert(document.end(), 20 + (line * 37) % 3000, 'x');
    document.push_back(0x0A);
  }
  const Bytes buffer = ReadBuffer(document);
  const auto chunks = CutDocument(buffer, static_cast<std::int32_t>(document.size()));
  std::size_t next = 0;
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    SCOPED_TRACE(k);
    const Chunk c = chunks[k];
    EXPECT_EQ(c.start, next);
    EXPECT_LE(c.end - c.start + 1, kMaxPieceBytes);
    if (k + 1 < chunks.size()) {
      EXPECT_TRUE(buffer[c.end] == 0x0A && c.end >= c.start + kMinCutOffset);
    }
    next = c.end + 1;
  }
  EXPECT_EQ(next, document.size());  // the last piece ends with the final LF
}

// Cuts and writes `document` with compression off; gives the pieces' bytes.
struct Split {
  std::int16_t count = 0;
  std::int32_t size = 0;
  std::vector<Bytes> pieces;
};

Split SplitInMemory(const Bytes& document) {
  fakes::FakeServices fake;
  int announced = 0;
  const PieceServices services{fake.files, fake.compressor, [&] { ++announced; }};
  const Bytes buffer = ReadBuffer(document);
  std::vector<std::string> pieces;
  Split out;
  auto count = SplitDocument(buffer, static_cast<std::int32_t>(document.size()), "/tmp/P", false,
                             services, pieces, out.size);
  EXPECT_THAT(count, IsOk());
  if (!count.ok()) return out;
  out.count = *count;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    EXPECT_EQ(pieces[k], "/tmp/P-" + std::to_string(k));
    out.pieces.push_back(fake.files.GetFile(pieces[k]).value_or(Bytes{}));
  }
  EXPECT_EQ(static_cast<std::size_t>(out.count), out.pieces.size());
  EXPECT_EQ(fake.files.files().size(), pieces.size());
  EXPECT_TRUE(fake.compressor.calls().empty());
  EXPECT_EQ(announced, 0);
  return out;
}

TEST(SplitDocumentTest, ConvertsLineEndsToCr) {
  const Bytes a10239 = Bytes(10239, 'a');
  struct Case {
    const char* name;
    Bytes document;
    std::vector<Bytes> expected;
    std::int32_t size;
  };
  Bytes lf_5000 = Repeat("abcdefghi\n", 500);
  Bytes cr_5000 = Repeat("abcdefghi\r", 500);
  const Case cases[] = {
      {"Hi LF", ToBytes("Hi\n"), {Hex("48 69 0D 00")}, 4},
      {"CR LF pairs", Hex("41 0D 0A 42 0D 0A"), {Hex("41 0D 42 0D 00")}, 7},
      {"5,000 bytes ending in LF", lf_5000, {cr_5000}, 5000},
      {"two pieces at the LF after 1,500 bytes",
       Concat({Bytes(1500, 't'), ToBytes("\n"), Bytes(499, 'u')}),
       {Concat({Bytes(1500, 't'), ToBytes("\r")}), Concat({Bytes(499, 'u'), Hex("00")})},
       2001},
      {"CR LF split by a forced cut",
       Concat({a10239, ToBytes("\r\nbc")}),
       {Concat({a10239, ToBytes("\r")}), ToBytes(std::string_view("bc\0", 3))},
       10244},
      {"an LF at a piece start disappears",
       Concat({Bytes(10240, 'a'), ToBytes("\nbb")}),
       {Bytes(10240, 'a'), ToBytes(std::string_view("bb\0", 3))},
       10244},
      {"LF LF gives two CRs", ToBytes("a\n\nb"), {ToBytes(std::string_view("a\r\rb\0", 5))}, 5},
      {"CR-only documents are cut by size alone",
       Repeat("line\r", 2400),
       {Repeat("line\r", 2048), Concat({Repeat("line\r", 352), Hex("00")})},
       12001},
      {"zero bytes and lone CRs pass unchanged", Hex("00 0D 41 0D"), {Hex("00 0D 41 0D 00")}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Split split = SplitInMemory(c.document);
    EXPECT_EQ(split.count, static_cast<std::int16_t>(c.expected.size()));
    EXPECT_EQ(split.size, c.size);
    ASSERT_EQ(split.pieces.size(), c.expected.size());
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(BytesEqual(c.expected[k], split.pieces[k]));
    }
  }
}

TEST(SplitDocumentTest, ReplacesAPieceLeftBehind) {
  fakes::FakeServices fake;
  fake.files.PutFile("/tmp/P-0", "an old, longer piece of an earlier document");
  const Bytes buffer = ReadBuffer(ToBytes("Hi\n"));
  std::vector<std::string> pieces;
  std::int32_t size = 0;
  auto count = SplitDocument(buffer, 3, "/tmp/P", false, Over(fake), pieces, size);
  ASSERT_THAT(count, IsOk());
  EXPECT_TRUE(BytesEqual(Hex("48 69 0D 00"), *fake.files.GetFile("/tmp/P-0")));
}

TEST(SplitDocumentTest, CompressedPieceTakesTheLibrarysOutput) {
  fakes::FakeServices fake;
  const Bytes output = Hex("78 9C 01 02 03");
  fake.compressor.Script(812, output);
  fake.files.PutFile("/tmp/P-0.cvz", "stale");
  // The caller hears of each compression before the compressor runs.
  std::vector<std::size_t> announced_at;
  const PieceServices services{fake.files, fake.compressor,
                               [&] { announced_at.push_back(fake.compressor.calls().size()); }};
  const Bytes buffer = ReadBuffer(ToBytes("Hi\n"));
  std::vector<std::string> pieces;
  std::int32_t size = 0;
  auto count = SplitDocument(buffer, 3, "/tmp/P", true, services, pieces, size);
  ASSERT_THAT(count, IsOk());
  EXPECT_EQ(*count, 1);
  EXPECT_EQ(size, 812);
  EXPECT_EQ(pieces, std::vector<std::string>{"/tmp/P-0"});
  EXPECT_TRUE(BytesEqual(output, *fake.files.GetFile("/tmp/P-0")));
  EXPECT_EQ(fake.files.FilePaths(), std::vector<std::string>{"/tmp/P-0"});  // no ".cvz" left
  ASSERT_EQ(fake.compressor.calls().size(), 1u);
  EXPECT_EQ(fake.compressor.calls()[0].source, "/tmp/P-0");
  EXPECT_EQ(fake.compressor.calls()[0].target, "/tmp/P-0.cvz");
  EXPECT_EQ(announced_at, std::vector<std::size_t>{0});
}

TEST(SplitDocumentTest, CompressionFailureStopsTheDocument) {
  fakes::FakeServices fake;
  fake.compressor.Script(300, Hex("01"));
  fake.compressor.ScriptFailure();
  const Bytes document = Document(25000);  // three pieces
  const Bytes buffer = ReadBuffer(document);
  std::vector<std::string> pieces{"untouched"};
  std::int32_t size = 77;
  auto count = SplitDocument(buffer, 25000, "/tmp/P", true, Over(fake), pieces, size);
  EXPECT_THAT(count, StatusIs(StatusCode::kToolFailed, HasSubstr("/tmp/P-1")));
  EXPECT_EQ(pieces, std::vector<std::string>{"untouched"});
  EXPECT_EQ(size, 77);
  EXPECT_EQ(fake.compressor.calls().size(), 2u);  // the third piece is not attempted
  // The failed piece stays uncompressed under its own name, the one before it compressed.
  EXPECT_TRUE(BytesEqual(Bytes(10240, 'a'), *fake.files.GetFile("/tmp/P-1")));
  EXPECT_TRUE(BytesEqual(Hex("01"), *fake.files.GetFile("/tmp/P-0")));
  EXPECT_FALSE(fake.files.HasFile("/tmp/P-2"));
}

TEST(SplitDocumentTest, TooManyPiecesIsAFailedDocumentBeforeAnyWrite) {
  // 32,768 pieces of 10,240 bytes: one more than the piece count can hold.
  const std::size_t length = static_cast<std::size_t>(kMaxPieces) * kMaxPieceBytes + 1;
  Bytes buffer(length + 1, 'a');
  buffer[length] = 0;
  fakes::FakeServices fake;
  std::vector<std::string> pieces;
  std::int32_t size = 0;
  auto count = SplitDocument(buffer, static_cast<std::int32_t>(length), "/tmp/P", false, Over(fake),
                             pieces, size);
  EXPECT_THAT(count, StatusIs(StatusCode::kInvalidInput, HasSubstr("32768 pieces")));
  EXPECT_TRUE(fake.files.files().empty());
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(size, 0);
}

TEST(SplitDocumentTest, IoFailureIsAnErrorAndLeavesNoPieces) {
  struct Case {
    const char* name;
    std::function<void(fakes::FakeServices&)> plant;
    bool compress;
  };
  using Op = fakes::MemFileSystem::Op;
  const Case cases[] = {
      {"second piece cannot be created", [](auto& f) { f.files.FailOn(Op::kCreate, "/tmp/P-1"); },
       false},
      {"disk full in the second piece", [](auto& f) { f.files.FailWritesAfter(12000); }, false},
      {"close fails", [](auto& f) { f.files.FailOn(Op::kClose, "/tmp/P-0"); }, false},
      {"compressed piece cannot be moved",
       [](auto& f) { f.files.FailOn(Op::kRename, "/tmp/P-1.cvz"); }, true},
      {"compressor claims success without output",
       [](auto& f) {
         f.compressor.Script(10, Hex("01"));
         f.compressor.Script(10);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeServices fake;
    c.plant(fake);
    const Bytes buffer = ReadBuffer(Document(25000));
    std::vector<std::string> pieces{"untouched"};
    std::int32_t size = 77;
    auto count = SplitDocument(buffer, 25000, "/tmp/P", c.compress, Over(fake), pieces, size);
    EXPECT_THAT(count, StatusIs(StatusCode::kIoError, HasSubstr("/tmp/P-")));
    EXPECT_EQ(pieces, std::vector<std::string>{"untouched"});
    EXPECT_EQ(size, 77);
    EXPECT_EQ(fake.files.FilePaths(), std::vector<std::string>{});
  }
}

TEST(ReadDocumentTest, GivesTheLengthAndTheTrailingZero) {
  fakes::MemFileSystem files;
  files.PutFile("/doc.txt", "Hi\n");
  files.PutFile("/empty.txt", "");
  files.PutFile("/huge.txt", "x");
  files.ReportLength("/huge.txt", 2'147'483'647);  // one byte more than a document may have
  files.PutFile("/unreadable.txt", "x");
  files.FailOn(fakes::MemFileSystem::Op::kRead, "/unreadable.txt");
  files.AddDirectory("/dir");

  Bytes buffer;
  auto length = ReadDocument(files, "/doc.txt", buffer);
  ASSERT_THAT(length, IsOk());
  EXPECT_EQ(*length, 3);
  EXPECT_TRUE(BytesEqual(Hex("48 69 0A 00"), buffer));

  for (const char* path : {"/missing.txt", "/empty.txt", "/dir"}) {
    SCOPED_TRACE(path);
    Bytes kept = Hex("01 02");
    length = ReadDocument(files, path, kept);
    ASSERT_THAT(length, IsOk());
    EXPECT_EQ(*length, 0);
    EXPECT_TRUE(BytesEqual(Hex("01 02"), kept));
  }

  length = ReadDocument(files, "/huge.txt", buffer);
  EXPECT_THAT(length, StatusIs(StatusCode::kInvalidInput));
  length = ReadDocument(files, "/unreadable.txt", buffer);
  EXPECT_THAT(length, StatusIs(StatusCode::kIoError));
  EXPECT_NE(length.status().message().find("/unreadable.txt"), std::string::npos);
}

TEST(DeletePieceFilesTest, DeletesWhatExistsAndReportsFailures) {
  fakes::MemFileSystem files;
  files.PutFile("/P-0", "a");
  files.PutFile("/P-2", "c");
  files.PutFile("/P-3", "d");
  files.PutFile("/other", "e");
  files.FailOn(fakes::MemFileSystem::Op::kDelete, "/P-2");
  const platform::Status s = DeletePieceFiles(files, {"/P-0", "/P-1", "/P-2", "/P-3"});
  EXPECT_THAT(s, StatusIs(StatusCode::kIoError));
  EXPECT_EQ(files.FilePaths(), (std::vector<std::string>{"/P-2", "/other"}));
}

// The real file system: a piece that cannot be created is an error, never a short file.
TEST(SplitDocumentTest, UnwritableDirectoryIsAnError) {
  platform::testing::ScratchDir dir;  // given back its write permission when it is removed
  ::chmod(dir.path().c_str(), 0500);
  // root writes anywhere; /proc refuses new files even to root.
  const std::string prefix = geteuid() == 0 ? "/proc/DOCPARTS.CVD" : dir / "DOCPARTS.CVD";

  platform::posix::PosixFileSystem posix_files;
  fakes::FakeServices fake;
  const PieceServices real{posix_files, fake.compressor, {}};
  const Bytes buffer = ReadBuffer(ToBytes("Hi\n"));
  std::vector<std::string> pieces;
  std::int32_t size = 0;
  auto count = SplitDocument(buffer, 3, prefix, false, real, pieces, size);
  EXPECT_THAT(count, StatusIs(StatusCode::kIoError, HasSubstr(prefix + "-0")));
  EXPECT_FALSE(posix_files.IsFile(prefix + "-0"));
}

// The real library: every piece inflates with zlib's own decoder to the converted bytes.
TEST(SplitDocumentTest, ZeruzPiecesInflateToTheConvertedBytes) {
  Bytes document;
  for (int line = 0; document.size() < 30000; ++line) {
    const std::string text = "line " + std::to_string(line) + (line % 5 ? "\r\n" : "\n");
    document.insert(document.end(), text.begin(), text.end());
  }
  const Split plain = SplitInMemory(document);
  ASSERT_GE(plain.pieces.size(), 3u);

  platform::testing::ScratchDir dir;
  platform::posix::PosixFileSystem posix_files;
  platform::posix::ZeruzCompressor zeruz;
  const PieceServices real{posix_files, zeruz, {}};
  const Bytes buffer = ReadBuffer(document);
  std::vector<std::string> pieces;
  std::int32_t size = 0;
  auto count = SplitDocument(buffer, static_cast<std::int32_t>(document.size()),
                             dir / "DOCPARTS.CVD", true, real, pieces, size);
  ASSERT_THAT(count, IsOk());
  ASSERT_EQ(pieces.size(), plain.pieces.size());
  std::int64_t total = 0;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    SCOPED_TRACE(k);
    auto compressed = posix_files.ReadAll(pieces[k]);
    ASSERT_THAT(compressed, IsOk());
    total += static_cast<std::int64_t>(compressed->size());
    Bytes inflated(plain.pieces[k].size() + 16);
    uLongf inflated_size = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &inflated_size, compressed->data(), compressed->size()),
              Z_OK);
    inflated.resize(inflated_size);
    EXPECT_TRUE(BytesEqual(plain.pieces[k], inflated));
    EXPECT_FALSE(posix_files.IsFile(pieces[k] + ".cvz"));
  }
  EXPECT_EQ(size, total);
  ASSERT_THAT(DeletePieceFiles(posix_files, pieces), IsOk());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace tables
