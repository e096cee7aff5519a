/*
 * Turns the MARVOK_THREADS text and the core count into a worker count, or an error for text that
 * is no plain decimal number.
 */
#include "app/compression_threads.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/escape_text.h"
#include "platform/system_services.h"

namespace app {

base::Result<std::size_t> CompressionThreads(const char* value, unsigned cores) {
  const std::string_view text = value != nullptr ? value : "";
  std::size_t number = 0;
  bool valid = value == nullptr || !text.empty();  // set but empty is no number
  for (const char c : text) {
    if (c < '0' || c > '9') {
      valid = false;
      break;
    }
    // Capping at 257 on each step keeps long digit strings from overflowing: "9999" goes 9, 99,
    // 257, 257 and ends as 256.
    number = std::min(number * 10 + static_cast<std::size_t>(c - '0'), kMaxThreads + 1);
  }
  if (!valid) {
    return base::Status::InvalidInput("MARVOK_THREADS의 값은 0이나 양의 정수여야 합니다: \"" +
                                      base::MessageText(text) + "\"");
  }
  // Zero cores still give 1, and 64 give 16.
  if (number == 0) return std::clamp<std::size_t>(cores, 1, kMaxDefaultThreads);
  return std::min(number, kMaxThreads);
}

base::Result<std::size_t> CompressionThreadsOfThisProcess() {
  return CompressionThreads(std::getenv("MARVOK_THREADS"), platform::CoresOfThisProcess());
}

}  // namespace app
