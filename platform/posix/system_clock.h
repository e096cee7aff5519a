#pragma once

// The local clock of the machine.

#include <chrono>
#include <ctime>
#include <optional>

#include "platform/clock.h"

namespace platform::posix {

// The date and time of `moment` in the process's time zone (TZ, as read by the last tzset()).
LocalTime LocalTimeOf(std::time_t moment);

// The one source of the tables' date stamps. When SOURCE_DATE_EPOCH (read once, at construction,
// by ParseSourceDateEpoch) names a moment, every stamp is that moment, so that the same documents
// give the same tables. A value that names none is refused at start (app::CheckSourceDateEpoch).
class SystemClock final : public Clock {
 public:
  SystemClock();
  LocalTime Now() override;  // LocalTimeOf SOURCE_DATE_EPOCH, else of the current second
  void Sleep(std::chrono::milliseconds duration) override;

 private:
  std::optional<std::time_t> fixed_;
};

}  // namespace platform::posix
