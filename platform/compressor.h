#pragma once

// The compression library, as the parts table's writer calls it: one call per piece, in memory.

#include <cstdint>
#include <span>
#include <vector>

#include "base/status.h"

namespace platform {

class Compressor {
 public:
  virtual ~Compressor() = default;
  // Replaces `output` with the compressed form of `input` and returns its length, 1 or more; a
  // failure is kToolFailed. Called from several threads at once when a build compresses on a
  // pool of workers, so an implementation keeps no unguarded state between calls.
  virtual base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                              std::vector<std::uint8_t>& output) = 0;
};

}  // namespace platform
