#pragma once

// The compressor interface over the zeruz library's buffer entry point.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/compressor.h"

namespace platform::zeruz {

class ZeruzCompressor final : public Compressor {
 public:
  // The library's entry point: its result is the stream's length, 0 or less on failure.
  using Entry = std::int32_t (*)(const void* source, std::size_t source_size, void* target,
                                 std::size_t target_capacity);

  ZeruzCompressor();  // the zeruz library's CompressBuffer()
  // `entry` stands for the library in tests.
  explicit ZeruzCompressor(Entry entry) : entry_(entry) {}

  base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                      std::vector<std::uint8_t>& output) override;

 private:
  Entry entry_;
};

}  // namespace platform::zeruz
