#include "platform/zeruz/zeruz_compressor.h"

#include <string>

#include "platform/zeruz/zeruz.h"

namespace platform::zeruz {

ZeruzCompressor::ZeruzCompressor() : entry_(&::CompressBuffer) {}

base::Result<std::int32_t> ZeruzCompressor::Compress(std::span<const std::uint8_t> input,
                                                     std::vector<std::uint8_t>& output) {
  output.resize(::CompressBufferBound(input.size()));
  const std::int32_t length = entry_(input.data(), input.size(), output.data(), output.size());
  // A length beyond the room given would be the library's fault; it is no stream either.
  if (length < 1 || static_cast<std::size_t>(length) > output.size()) {
    output.clear();
    return base::Status::ToolFailed("zeruz가 " + std::to_string(input.size()) +
                                    "바이트 조각에서 실패했습니다");
  }
  output.resize(static_cast<std::size_t>(length));
  return length;
}

}  // namespace platform::zeruz
