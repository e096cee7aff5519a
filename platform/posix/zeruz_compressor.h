#pragma once

// The compressor interface over the zeruz library's Compress().

#include <cstdint>
#include <string>

#include "platform/compressor.h"

namespace platform::posix {

class ZeruzCompressor final : public Compressor {
 public:
  // The library's entry point: its result is the target's length, 0 or less on failure.
  using Entry = std::int32_t (*)(const char* source, const char* target);

  ZeruzCompressor();  // the zeruz library's Compress()
  // `entry` stands for the library in tests.
  explicit ZeruzCompressor(Entry entry) : entry_(entry) {}

  Result<std::int32_t> Compress(const std::string& source, const std::string& target) override;

 private:
  Entry entry_;
};

}  // namespace platform::posix
