/*
 * Calls the zeruz entry point through a pointer and turns its number into a Result.
 */
#include "platform/posix/zeruz_compressor.h"

#include "platform/zeruz/zeruz.h"

namespace platform::posix {

ZeruzCompressor::ZeruzCompressor() : entry_(&::Compress) {}

Result<std::int32_t> ZeruzCompressor::Compress(const std::string& source,
                                               const std::string& target) {
  const std::int32_t length = entry_(source.c_str(), target.c_str());
  // Zero fails too, so a successful result is at least 1.
  if (length < 1) {
    return Status::ToolFailed("zeruz could not compress " + source + " into " + target);
  }
  return length;
}

}  // namespace platform::posix
