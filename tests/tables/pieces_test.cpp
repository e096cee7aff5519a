#include "tables/pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/fault_injection.h"
#include "tests/support/matchers.h"
#include "tests/support/piece_oracle.h"
#include "tests/support/scratch_dir.h"

#if !defined(_WIN32)
#include <sys/stat.h>

#include "platform/posix/posix_file_system.h"
#endif

namespace tables {
namespace {

using base::StatusCode;
using test_support::BytesEqual;
using test_support::Hex;
using test_support::IsOk;
using test_support::StatusIs;
using test_support::ToBytes;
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

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Inclusive index range [start, end] of a read buffer: the document's bytes and one 0x00.
using test_support::Chunk;
using test_support::ConvertedOneByOne;
using test_support::CutWhole;

// The pieces a PieceReader cuts `document` into, as index ranges of its read buffer.
std::vector<Chunk> ReaderChunks(const Bytes& document);

TEST(PieceCutTest, CutsAtTheLastLfInTheWindow) {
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
    EXPECT_EQ(ReaderChunks(c.document), c.expected);
    EXPECT_EQ(CutWhole(ReadBuffer(c.document), c.document.size()), c.expected);
  }
}

TEST(PieceCutTest, EveryPieceEndsAtAnLfOrIsFull) {
  Bytes document;
  for (std::size_t line = 0; document.size() < 200'000; ++line) {
    document.insert(document.end(), 20 + (line * 37) % 3000, 'x');
    document.push_back(0x0A);
  }
  const Bytes buffer = ReadBuffer(document);
  const auto chunks = ReaderChunks(document);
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

// What a PieceReader hands out: each piece's cut bytes and converted bytes.
struct Pieces {
  std::vector<std::size_t> sizes;
  std::vector<Bytes> bytes;
  std::uint64_t length = 0;
};

// A document read whole (ReadWholeDocument()) is cut into the pieces that a PieceReader hands
// out, with the same bytes.
void ExpectTheWholeReadAgrees(const Bytes& document, std::size_t read_size,
                              const platform::CodePage* utf8_to, const Pieces& pieces) {
  test_support::MemFileSystem files;
  files.PutFile("/doc", document);
  files.set_read_size(read_size);
  WholeDocumentScratch scratch;
  WholeDocument whole;
  const base::Result<bool> read = ReadWholeDocument(files, "/doc", utf8_to, scratch, whole);
  ASSERT_THAT(read, IsOk());
  ASSERT_TRUE(*read);
  EXPECT_EQ(whole.file_length, document.size());
  EXPECT_EQ(whole.cut_bytes, pieces.length);
  ASSERT_EQ(whole.pieces.size(), pieces.sizes.size());
  for (std::size_t k = 0; k < whole.pieces.size(); ++k) {
    SCOPED_TRACE("read whole, piece " + std::to_string(k));
    const WholeDocument::Piece& piece = whole.pieces[k];
    EXPECT_EQ(piece.cut_bytes, pieces.sizes[k]);
    ASSERT_TRUE(BytesEqual(
        pieces.bytes[k],
        Bytes(whole.bytes.begin() + static_cast<std::ptrdiff_t>(piece.offset),
              whole.bytes.begin() + static_cast<std::ptrdiff_t>(piece.offset + piece.size))));
  }
}

// The pieces of `document` from a PieceReader, checked against the document read whole when it
// is short enough for that.
Pieces ReadPieces(const Bytes& document, std::size_t window = kReadWindowBytes,
                  std::size_t read_size = std::size_t{1} << 20,
                  const platform::CodePage* utf8_to = nullptr) {
  test_support::MemFileSystem files;
  files.PutFile("/doc", document);
  files.set_read_size(read_size);
  Pieces out;
  auto file = OpenDocument(files, "/doc", utf8_to);
  EXPECT_THAT(file, IsOk());
  if (!file.ok()) return out;
  PieceReader reader(**file, window);
  Bytes converted;
  while (true) {
    auto size = reader.Next(&converted);
    EXPECT_THAT(size, IsOk());
    if (!size.ok() || *size == 0) break;
    out.sizes.push_back(*size);
    out.bytes.push_back(converted);
  }
  out.length = reader.document_bytes();
  if (document.size() <= kWholeDocumentBytes) {
    ExpectTheWholeReadAgrees(document, read_size, utf8_to, out);
  }
  return out;
}

std::vector<Chunk> ReaderChunks(const Bytes& document) {
  std::vector<Chunk> chunks;
  std::size_t start = 0;
  for (const std::size_t size : ReadPieces(document).sizes) {
    chunks.push_back({start, start + size - 1});
    start += size;
  }
  return chunks;
}

TEST(PieceReaderTest, ConvertsLineEndsToCr) {
  const Bytes a10239 = Bytes(10239, 'a');
  struct Case {
    const char* name;
    Bytes document;
    std::vector<Bytes> expected;
    std::size_t size;  // the cut bytes of all pieces, the trailing zero included when carried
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
      {"an empty document has no piece", Bytes{}, {}, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t read_size : {std::size_t{3}, std::size_t{4096}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(read_size));
      const Pieces pieces = ReadPieces(c.document, 2 * kMaxPieceBytes, read_size);
      EXPECT_EQ(pieces.length, c.document.size());
      std::size_t size = 0;
      for (std::size_t piece : pieces.sizes) size += piece;
      EXPECT_EQ(size, c.size);
      ASSERT_EQ(pieces.bytes.size(), c.expected.size());
      for (std::size_t k = 0; k < c.expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(BytesEqual(c.expected[k], pieces.bytes[k]));
      }
    }
  }
}

// Windows and reads of every size cut a document as if it were held whole: the same pieces, the
// same converted bytes, whatever falls on a window's edge.
TEST(PieceReaderTest, CutsAsTheWholeDocumentIsCut) {
  std::mt19937 random(20000715);
  for (int round = 0; round < 12; ++round) {
    Bytes document;
    const std::size_t length = 1 + random() % 120'000;
    const std::size_t line_scale = round % 3 == 0 ? 30'000 : 400;  // rows of long lines too
    while (document.size() < length) {
      document.insert(document.end(), random() % line_scale,
                      static_cast<std::uint8_t>('A' + round));
      const unsigned end = random() % 4;
      if (end == 0) document.push_back(0x0D);
      if (end <= 1) document.push_back(0x0A);
      if (end == 2) document.push_back(0x0A), document.push_back(0x0A);
    }
    document.resize(length);
    const Bytes buffer = ReadBuffer(document);
    const std::vector<Chunk> chunks = CutWhole(buffer, length);
    const struct {
      std::size_t window;
      std::size_t read_size;
    } shapes[] = {{2 * kMaxPieceBytes, 1'000},
                  {2 * kMaxPieceBytes + 777, 9'999},
                  {kReadWindowBytes, 1 << 20},
                  {3 * kMaxPieceBytes, 10'240}};
    for (const auto& shape : shapes) {
      SCOPED_TRACE("round " + std::to_string(round) + ", window " + std::to_string(shape.window) +
                   ", reads of " + std::to_string(shape.read_size));
      const Pieces pieces = ReadPieces(document, shape.window, shape.read_size);
      ASSERT_EQ(pieces.sizes.size(), chunks.size());
      for (std::size_t k = 0; k < chunks.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(pieces.sizes[k], chunks[k].end - chunks[k].start + 1);
        ASSERT_TRUE(
            BytesEqual(ConvertedOneByOne(buffer, chunks[k].start, chunks[k].end), pieces.bytes[k]));
      }
    }
  }
}

// A document that the format cannot hold is refused when it is opened, before any piece; what is
// not a regular file is not there at all; a read that fails is an I/O error naming the document.
TEST(OpenDocumentTest, RefusesWhatCannotBeADocument) {
  test_support::MemFileSystem files;
  files.PutFile("/huge.txt", "x");
  files.ReportLength("/huge.txt", 2'147'483'647);  // one byte more than a document may have
  files.PutFile("/largest.txt", "x\n");
  files.ReportLength("/largest.txt", 2'147'483'646);
  files.PutFile("/unreadable.txt", "x");
  files.AddDirectory("/dir");
  test_support::FaultyFileSystem faulty_files(files);
  faulty_files.FailOn(test_support::FileCall::kRead, "/unreadable.txt");

  EXPECT_THAT(OpenDocument(files, "/huge.txt"),
              StatusIs(StatusCode::kInvalidInput,
                       HasSubstr("2147483647바이트로, 최대 2147483646바이트를 넘습니다")));
  EXPECT_THAT(OpenDocument(files, "/largest.txt"), IsOk());
  EXPECT_THAT(OpenDocument(files, "/missing.txt"), StatusIs(StatusCode::kNotFound));
  EXPECT_THAT(OpenDocument(files, "/dir"), StatusIs(StatusCode::kNotFound));

  auto file = OpenDocument(faulty_files, "/unreadable.txt");
  ASSERT_THAT(file, IsOk());
  PieceReader reader(**file);
  EXPECT_THAT(reader.Next(nullptr), StatusIs(StatusCode::kIoError, HasSubstr("/unreadable.txt")));
}

#if !defined(_WIN32)
// The real file system: a FIFO without a writer or a device is refused at once, never waited on;
// a regular file reads in blocking mode to its end.
TEST(OpenDocumentTest, AFifoOrADeviceNeverHangsTheOpen) {
  test_support::ScratchDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::posix::PosixFileSystem files;
  EXPECT_THAT(OpenDocument(files, fifo), StatusIs(StatusCode::kNotFound, HasSubstr(fifo)));
  EXPECT_THAT(OpenDocument(files, "/dev/zero"), StatusIs(StatusCode::kNotFound));

  const std::string text = dir / "doc.txt";
  test_support::WriteTextFile(text, std::string(30'000, 'z') + "\n");
  auto file = OpenDocument(files, text);
  ASSERT_THAT(file, IsOk());
  EXPECT_EQ((*file)->length(), 30'001u);
  PieceReader reader(**file);
  std::size_t total = 0;
  while (true) {
    auto piece = reader.Next(nullptr);
    ASSERT_THAT(piece, IsOk());
    if (*piece == 0) break;
    total += *piece;
  }
  EXPECT_EQ(total, 30'001u);
}
#endif  // FIFOs and /dev are POSIX's

// A file of `length` bytes of 'a' made as it is read, so the largest documents cost no memory.
class GeneratedFile : public platform::ReadableFile {
 public:
  explicit GeneratedFile(std::uint64_t length) : length_(length) {}
  std::uint64_t length() const override { return length_; }
  base::Result<std::size_t> Read(std::span<std::uint8_t> bytes) override {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), length_ - at_));
    std::fill_n(bytes.begin(), n, 'a');
    at_ += n;
    return n;
  }

 private:
  std::uint64_t length_;
  std::uint64_t at_ = 0;
};

// The format's largest document without LF is 32,767 full pieces; one byte more needs another
// piece. Only documents past the count's bound need counting before they are written.
TEST(PieceReaderTest, TheLargestDocumentFillsThePieceCount) {
  const std::uint64_t full = static_cast<std::uint64_t>(kMaxPieces) * kMaxPieceBytes;
  for (const std::uint64_t length : {full - 1, full, full + 1}) {
    SCOPED_TRACE(length);
    GeneratedFile file(length);
    PieceReader reader(file);
    std::size_t count = 0;
    std::size_t last = 0;
    while (true) {
      auto piece = reader.Next(nullptr);
      ASSERT_THAT(piece, IsOk());
      if (*piece == 0) break;
      ++count;
      last = *piece;
    }
    // One byte short, the trailing zero fills the last piece; one byte over, it needs its own.
    EXPECT_EQ(count, length <= full ? 32'767u : 32'768u);
    EXPECT_EQ(last, length <= full ? kMaxPieceBytes : 2u);
  }
  const std::uint64_t bound =
      static_cast<std::uint64_t>(kMaxPieces - 1) * (kMinCutOffset + 1) + kMinCutOffset;
  EXPECT_TRUE(FitsThePieceCount(bound));
  EXPECT_FALSE(FitsThePieceCount(bound + 1));
}

// ---- UTF-8 documents

// What OpenDocument() hands out for `document`, read to its end in reads of `chunk` bytes.
// Runs the tasks of a call from the last to the first, on the caller's thread: the windows of a
// document checked and converted several at a time, in no particular order.
class BackwardTasks final : public ParallelTasks {
 public:
  void Run(std::size_t count, const std::function<void(std::size_t)>& task) override {
    for (std::size_t k = count; k > 0; --k) task(k - 1);
  }
};

Bytes ReadOpened(const Bytes& document, std::size_t read_size, const platform::CodePage* utf8_to,
                 std::size_t chunk = 4'096, ParallelTasks* parallel = nullptr) {
  test_support::MemFileSystem files;
  files.PutFile("/doc", document);
  files.set_read_size(read_size);
  std::optional<ConversionWorkspace> workspace;
  if (parallel != nullptr) workspace.emplace(*parallel);
  auto file = OpenDocument(files, "/doc", utf8_to, workspace ? &*workspace : nullptr);
  EXPECT_THAT(file, IsOk());
  Bytes out;
  if (!file.ok()) return out;
  Bytes buffer(chunk);
  while (true) {
    const base::Result<std::size_t> n = (*file)->Read(buffer);
    EXPECT_THAT(n, IsOk());
    if (!n.ok() || *n == 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n));
  }
  return out;
}

// A document in valid UTF-8 with a byte above 0x7F reads in CP949; any other reads as it is,
// however the file's reads fall.
TEST(ConvertUtf8Test, OnlyUtf8AboveAsciiIsConverted) {
  const auto cp949_page = test_support::MakeCp949CodePage();
  const platform::CodePage& cp949 = *cp949_page;
  struct Case {
    const char* name;
    Bytes document;
    Bytes read;  // through the conversion
  };
  const Bytes cases_cp949 = Hex("B0A1 B3AA");  // "가나" in CP949: not UTF-8
  const Case cases[] = {
      {"Korean", ToBytes("가나다\r\n한글"), Hex("B0A1 B3AA B4D9 0D0A C7D1 B1DB")},
      {"byte-order mark dropped", ToBytes("\xEF\xBB\xBF한글\n"), Hex("C7D1 B1DB 0A")},
      {"byte-order mark before ASCII",
       ToBytes("\xEF\xBB\xBF"
               "abc"),
       ToBytes("abc")},
      {"only a byte-order mark", Hex("EFBBBF"), Bytes{}},
      {"one ? per character CP949 lacks", ToBytes("a😀bก€\n"), Hex("61 3F 62 3F A2E6 0A")},
      {"plain ASCII", ToBytes("plain\r\ntext\n"), ToBytes("plain\r\ntext\n")},
      {"empty", Bytes{}, Bytes{}},
      {"CP949", cases_cp949, cases_cp949},
      {"a sequence cut at the end", Hex("EAB080 EAB0"), Hex("EAB080 EAB0")},
      {"a stray continuation byte", Hex("61 80 62"), Hex("61 80 62")},
      {"an overlong form", Hex("C0AF EAB080"), Hex("C0AF EAB080")},
      {"a surrogate", Hex("EDA080 EAB080"), Hex("EDA080 EAB080")},
      {"an overlong three-byte form", Hex("E08080 EAB080"), Hex("E08080 EAB080")},
      {"a lead byte before a byte that continues nothing", Hex("EA41 80"), Hex("EA41 80")},
      {"the first and last characters of three bytes", Hex("E0A080 EFBFBF EAB080 C2A0"),
       Hex("3F 3F B0A1 3F")},
      {"past U+10FFFF", Hex("F4908080"), Hex("F4908080")},
      {"a byte-order mark before CP949", Hex("EFBBBF B0A1"), Hex("EFBBBF B0A1")},
      {"invalid after a long ASCII run", Concat({Bytes(300, 'a'), Hex("EAB080 FF")}),
       Concat({Bytes(300, 'a'), Hex("EAB080 FF")})},
      {"invalid far after the first character above ASCII",
       Concat({ToBytes("a"), Repeat("가", 600), Hex("FF")}),
       Concat({ToBytes("a"), Repeat("가", 600), Hex("FF")})},
      {"a byte-order mark, then invalid far on",
       Concat({ToBytes("\xEF\xBB\xBF"), Repeat("가", 600), Hex("FF")}),
       Concat({ToBytes("\xEF\xBB\xBF"), Repeat("가", 600), Hex("FF")})},
  };
  for (const Case& c : cases) {
    for (const std::size_t read_size :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(read_size));
      EXPECT_TRUE(BytesEqual(ReadOpened(c.document, read_size, &cp949), c.read));
      EXPECT_TRUE(BytesEqual(ReadOpened(c.document, read_size, &cp949, 1), c.read));
      BackwardTasks backward;
      EXPECT_TRUE(BytesEqual(ReadOpened(c.document, read_size, &cp949, 4'096, &backward), c.read));
      // The option off: the bytes as they are.
      EXPECT_TRUE(BytesEqual(ReadOpened(c.document, read_size, nullptr), c.document));
      // Read whole, the document is converted alike (ReadPieces() compares the two), with the
      // code page's table and through a code page without one.
      ReadPieces(c.document, kReadWindowBytes, read_size, &cp949);
      const test_support::Utf8CodePage no_table;
      ReadPieces(c.document, kReadWindowBytes, read_size, &no_table);
    }
  }
}

// A document far larger than a window: characters cut by a window's or a read's edge convert
// whole, and the pieces are cut from the converted bytes as if those were the document.
TEST(ConvertUtf8Test, WindowEdgesInsideACharacterConvertWhole) {
  const auto cp949_page = test_support::MakeCp949CodePage();
  const platform::CodePage& cp949 = *cp949_page;
  const Bytes line_utf8 = ToBytes("가나다 한글\n");                // 17 bytes
  const Bytes line_cp949 = Hex("B0A1 B3AA B4D9 20 C7D1 B1DB 0A");  // 12 bytes
  constexpr std::size_t kLines = 40'000;                           // 680,000 bytes of UTF-8
  for (const std::size_t shift : {0, 1, 2}) {
    const Bytes prefix(shift, 'x');
    const Bytes document = Concat(
        {ToBytes("\xEF\xBB\xBF"), prefix,
         Repeat(std::string_view(reinterpret_cast<const char*>(line_utf8.data()), line_utf8.size()),
                kLines)});
    const Bytes expected =
        Concat({prefix, Repeat(std::string_view(reinterpret_cast<const char*>(line_cp949.data()),
                                                line_cp949.size()),
                               kLines)});
    const Bytes buffer = ReadBuffer(expected);
    const std::vector<Chunk> chunks = CutWhole(buffer, expected.size());
    for (const std::size_t read_size : {std::size_t{4'099}, std::size_t{1} << 20}) {
      SCOPED_TRACE("shift " + std::to_string(shift) + ", reads of " + std::to_string(read_size));
      ASSERT_TRUE(BytesEqual(ReadOpened(document, read_size, &cp949, 65'537), expected));
      BackwardTasks backward;
      ASSERT_TRUE(BytesEqual(ReadOpened(document, read_size, &cp949, 65'537, &backward), expected));
      const Pieces pieces = ReadPieces(document, kReadWindowBytes, read_size, &cp949);
      EXPECT_EQ(pieces.length, expected.size());
      ASSERT_EQ(pieces.sizes.size(), chunks.size());
      for (std::size_t k = 0; k < chunks.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(pieces.sizes[k], chunks[k].end - chunks[k].start + 1);
        ASSERT_TRUE(
            BytesEqual(ConvertedOneByOne(buffer, chunks[k].start, chunks[k].end), pieces.bytes[k]));
      }
    }
  }
  // The count before a long document is written counts the converted pieces.
  const Bytes korean = Repeat("한글 문서\n", 10'000);
  test_support::MemFileSystem files;
  files.PutFile("/doc", korean);
  const std::size_t converted =
      ReadPieces(korean, kReadWindowBytes, std::size_t{1} << 20, &cp949).sizes.size();
  const std::size_t unconverted = ReadPieces(korean).sizes.size();
  EXPECT_LT(converted, unconverted);
  const base::Result<std::size_t> counted = CountPieces(files, "/doc", &cp949);
  ASSERT_THAT(counted, IsOk());
  EXPECT_EQ(*counted, converted);
  const base::Result<std::size_t> counted_raw = CountPieces(files, "/doc");
  ASSERT_THAT(counted_raw, IsOk());
  EXPECT_EQ(*counted_raw, unconverted);
}

// A document of more windows than are checked and converted at a time reads the same, windows
// done in any order; a byte that is no UTF-8 in its last window leaves it as it is.
TEST(ConvertUtf8Test, ManyWindowsAtATimeReadAsOneAtATime) {
  const auto cp949_page = test_support::MakeCp949CodePage();
  const Bytes korean = Concat({ToBytes("\xEF\xBB\xBF"), Repeat("가나다 😀 한글\n", 150'000)});
  const Bytes broken = Concat({korean, Hex("FF")});
  BackwardTasks backward;
  for (const Bytes* document : {&korean, &broken}) {
    SCOPED_TRACE(document == &korean ? "UTF-8" : "not UTF-8");
    const Bytes one_at_a_time = ReadOpened(*document, std::size_t{1} << 20, cp949_page.get());
    EXPECT_EQ(one_at_a_time.size() < document->size(), document == &korean);
    EXPECT_TRUE(BytesEqual(ReadOpened(*document, 100'003, cp949_page.get(), 65'537, &backward),
                           one_at_a_time));
  }
}

// A document is read whole only when it is short: one longer, or one that grows past the limit
// while it is read, is left to be read in windows; a missing or unreadable one fails as when it is
// opened for windows.
TEST(ReadWholeDocumentTest, LongDocumentsAreLeftToTheWindows) {
  struct Case {
    const char* name;
    std::size_t bytes;
    std::optional<std::uint64_t> reported_length;  // the length the open reports, when not its own
    bool whole;
  };
  const Case cases[] = {
      {"as long as a whole document may be", kWholeDocumentBytes, std::nullopt, true},
      {"a byte longer", kWholeDocumentBytes + 1, std::nullopt, false},
      {"grown past the limit since it was opened", 3 * kWholeDocumentBytes, 1'000, false},
      {"grown, within the limit", 5'000, 1'000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::MemFileSystem files;
    files.PutFile("/doc", Document(c.bytes));
    if (c.reported_length) files.ReportLength("/doc", *c.reported_length);
    files.set_read_size(100'000);
    WholeDocumentScratch scratch;
    WholeDocument whole;
    const base::Result<bool> read = ReadWholeDocument(files, "/doc", nullptr, scratch, whole);
    ASSERT_THAT(read, IsOk());
    EXPECT_EQ(*read, c.whole);
  }
  test_support::MemFileSystem files;
  files.PutFile("/unreadable.txt", "가");
  test_support::FaultyFileSystem faulty_files(files);
  faulty_files.FailOn(test_support::FileCall::kRead, "/unreadable.txt");
  WholeDocumentScratch scratch;
  WholeDocument whole;
  EXPECT_THAT(ReadWholeDocument(faulty_files, "/unreadable.txt", nullptr, scratch, whole),
              StatusIs(StatusCode::kIoError, HasSubstr("/unreadable.txt")));
  EXPECT_THAT(ReadWholeDocument(faulty_files, "/missing.txt", nullptr, scratch, whole),
              StatusIs(StatusCode::kNotFound, HasSubstr("/missing.txt")));
}

// The first read that tells UTF-8 from other documents fails as a read of the document fails.
TEST(ConvertUtf8Test, AFailedFirstReadIsAnIoError) {
  const auto cp949_page = test_support::MakeCp949CodePage();
  const platform::CodePage& cp949 = *cp949_page;
  test_support::MemFileSystem files;
  files.PutFile("/unreadable.txt", "가");
  test_support::FaultyFileSystem faulty_files(files);
  faulty_files.FailOn(test_support::FileCall::kRead, "/unreadable.txt");
  EXPECT_THAT(OpenDocument(faulty_files, "/unreadable.txt", &cp949),
              StatusIs(StatusCode::kIoError, HasSubstr("/unreadable.txt")));
}

}  // namespace
}  // namespace tables
