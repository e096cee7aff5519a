#pragma once

// The local clock of the machine.

#include <chrono>
#include <ctime>

#include "platform/clock.h"

namespace platform::posix {

// The date and time of `moment` in the process's time zone (TZ, as read by the last tzset()).
LocalTime LocalTimeOf(std::time_t moment);

class SystemClock final : public Clock {
 public:
  LocalTime Now() override;  // LocalTimeOf the current second
  void Sleep(std::chrono::milliseconds duration) override;
};

}  // namespace platform::posix
