// The cutter and the line-end converter: a document read through PieceReader, in reads of random
// sizes and with a window of a random size, gives the pieces that the cutting rule, applied byte
// by byte to the whole document, gives, each converted as the line-end rule says byte by byte;
// NextRaw() with ConvertLineEnds() gives the same. The input's first 8 bytes seed the read sizes
// and the window; the rest is the document.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tables/pieces.h"
#include "tests/support/piece_oracle.h"

namespace {

using tables::Bytes;
using tables::kMaxPieceBytes;
using test_support::Chunk;
using test_support::ConvertedOneByOne;
using test_support::CutWhole;

// Reads of sizes from 1 to what is asked, drawn from `seed`.
class RandomReads : public platform::ReadableFile {
 public:
  RandomReads(std::span<const std::uint8_t> bytes, std::uint64_t seed)
      : bytes_(bytes), state_(seed | 1) {}
  std::uint64_t length() const override { return bytes_.size(); }
  base::Result<std::size_t> Read(std::span<std::uint8_t> out) override {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    const std::size_t want = state_ % 4 == 0 ? out.size() : 1 + state_ % (out.size() + 1);
    const std::size_t n = std::min({want, out.size(), bytes_.size() - pos_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out.begin());
    pos_ += n;
    return n;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t state_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < 8; ++i) seed = seed << 8 | data[i];
  const std::span<const std::uint8_t> document(data + 8, size - 8);
  Bytes buffer(document.begin(), document.end());
  buffer.push_back(0);
  const std::vector<Chunk> chunks = CutWhole(buffer, document.size());
  const std::size_t window = 2 * kMaxPieceBytes + seed % (3 * kMaxPieceBytes);

  for (const bool raw : {false, true}) {
    RandomReads file(document, seed);
    tables::PieceReader reader(file, window);
    Bytes piece;
    Bytes converted;
    for (std::size_t k = 0;; ++k) {
      const auto got = raw ? reader.NextRaw(piece) : reader.Next(&converted);
      if (!got.ok()) __builtin_trap();
      if (*got == 0) {
        if (k != chunks.size() || reader.document_bytes() != document.size()) __builtin_trap();
        break;
      }
      if (k >= chunks.size() || *got != chunks[k].end - chunks[k].start + 1) __builtin_trap();
      if (raw) tables::ConvertLineEnds(piece, converted);
      if (converted != ConvertedOneByOne(buffer, chunks[k].start, chunks[k].end)) __builtin_trap();
    }
  }
  return 0;
}
