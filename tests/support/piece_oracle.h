#pragma once

// The piece rules written the plain way, byte by byte over a document held whole: the reference
// that the streaming PieceReader and ConvertLineEnds() are compared against, in the tests and in
// the pieces fuzz target. Standard C++ only, header-only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "tables/pieces.h"

namespace test_support {

// Inclusive index range [start, end] of a read buffer: one piece.
struct Chunk {
  std::size_t start = 0;
  std::size_t end = 0;  // the piece's last byte
  bool operator==(const Chunk&) const = default;
};

inline void PrintTo(const Chunk& c, std::ostream* os) {
  *os << "[" << c.start << ", " << c.end << "]";
}

// The cutting rule over `buffer`, the document's `size` bytes and the trailing zero: a piece ends
// at the last LF at least 1,024 bytes in, else after 10,240 bytes.
inline std::vector<Chunk> CutWhole(const tables::Bytes& buffer, std::size_t size) {
  std::vector<Chunk> chunks;
  for (std::size_t start = 0; start < size;) {
    const std::size_t cap = std::min(start + tables::kMaxPieceBytes - 1, size);
    std::size_t end = cap;
    for (std::size_t i = cap; buffer[cap] != 0x0A && i > start + tables::kMinCutOffset;) {
      if (buffer[--i] == 0x0A) {
        end = i;
        break;
      }
    }
    chunks.push_back({start, end});
    start = end + 1;
  }
  return chunks;
}

// The line-end rule for the piece [start, end] of `buffer`: CR LF and a lone LF become one CR,
// an LF in the piece's first position is dropped.
inline tables::Bytes ConvertedOneByOne(const tables::Bytes& buffer, std::size_t start,
                                       std::size_t end) {
  tables::Bytes out;
  for (std::size_t i = start; i <= end; ++i) {
    if (buffer[i] != 0x0A) {
      out.push_back(buffer[i]);
    } else if (i != start && buffer[i - 1] != 0x0D) {
      out.push_back(0x0D);
    }
  }
  return out;
}

}  // namespace test_support
