#pragma once

// The local clock of the machine.

#include <chrono>

#include "platform/clock.h"

namespace platform::posix {

class SystemClock final : public Clock {
 public:
  LocalTime Now() override;
  void Sleep(std::chrono::milliseconds duration) override;
};

}  // namespace platform::posix
