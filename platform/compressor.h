#pragma once

// The compression library, as the piece writer calls it: one synchronous call per piece file.

#include <cstdint>
#include <string>

#include "platform/status.h"

namespace platform {

class Compressor {
 public:
  virtual ~Compressor() = default;
  // Compresses the file at `source` into a new file at `target` and returns the target's length,
  // 1 or more; a failure is kToolFailed. The source is left in place.
  virtual Result<std::int32_t> Compress(const std::string& source, const std::string& target) = 0;
};

}  // namespace platform
