#pragma once

// Little-endian encode helpers that append to a Bytes buffer, and ByteReader, their bounds-checked
// mirror for reading. The only place where integers become bytes (layout: tables/format.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tables {

using Bytes = std::vector<std::uint8_t>;

inline void PutU8(Bytes& out, std::uint8_t v) { out.push_back(v); }

inline void PutU32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 24));
}

// 32-bit signed values are stored in two's complement.
inline void PutI32(Bytes& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }

inline void PutBytes(Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Overwrites 4 bytes at `at` (a count or offset known only later).
// REQUIRES: at + 4 <= out.size().
inline void PatchU32(std::span<std::uint8_t> out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  out[at + 2] = static_cast<std::uint8_t>(v >> 16);
  out[at + 3] = static_cast<std::uint8_t>(v >> 24);
}

// Reads little-endian values from a byte span; every read past the end gives nothing and leaves
// the position where it was.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t position = 0)
      : bytes_(bytes), position_(position) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const {
    return position_ <= bytes_.size() ? bytes_.size() - position_ : 0;
  }
  bool at_end() const { return remaining() == 0; }

  std::optional<std::uint8_t> U8() {
    if (remaining() < 1) return std::nullopt;
    return bytes_[position_++];
  }

  std::optional<std::uint32_t> U32() {
    if (remaining() < 4) return std::nullopt;
    std::uint32_t v = static_cast<std::uint32_t>(bytes_[position_]) |
                      static_cast<std::uint32_t>(bytes_[position_ + 1]) << 8 |
                      static_cast<std::uint32_t>(bytes_[position_ + 2]) << 16 |
                      static_cast<std::uint32_t>(bytes_[position_ + 3]) << 24;
    position_ += 4;
    return v;
  }

  std::optional<std::int32_t> I32() {
    auto v = U32();
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
  }

  std::optional<std::span<const std::uint8_t>> Take(std::size_t n) {
    if (remaining() < n) return std::nullopt;
    auto part = bytes_.subspan(position_, n);
    position_ += n;
    return part;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_;
};

}  // namespace tables
