#pragma once

// The local clock of Windows.

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace platform::win32 {

// The date and time in the system's time zone of `seconds` since 1970-01-01 00:00 UTC (with the
// zone's present daylight saving rules).
LocalTime LocalTimeOf(std::int64_t seconds);

// The one source of the tables' date stamps, as on Linux: when SOURCE_DATE_EPOCH (read once, at
// construction, by ParseSourceDateEpoch) names a moment, every stamp is that moment in local time.
class WindowsClock final : public Clock {
 public:
  WindowsClock();
  LocalTime Now() override;  // LocalTimeOf SOURCE_DATE_EPOCH, else GetLocalTime
  void Sleep(std::chrono::milliseconds duration) override;

 private:
  std::optional<std::int64_t> fixed_;
};

}  // namespace platform::win32
