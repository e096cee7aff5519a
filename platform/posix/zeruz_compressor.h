#pragma once

// The compressor interface over the zeruz library's Compress().

#include <cstdint>
#include <string>

#include "platform/compressor.h"

namespace platform::posix {

class ZeruzCompressor final : public Compressor {
 public:
  std::int32_t Compress(const std::string& source, const std::string& target) override;
};

}  // namespace platform::posix
