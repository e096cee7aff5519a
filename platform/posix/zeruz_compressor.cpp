#include "platform/posix/zeruz_compressor.h"

#include "platform/zeruz/zeruz.h"

namespace platform::posix {

std::int32_t ZeruzCompressor::Compress(const std::string& source, const std::string& target) {
  return ::Compress(source.c_str(), target.c_str());
}

}  // namespace platform::posix
