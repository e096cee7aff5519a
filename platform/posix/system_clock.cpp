/*
 * Gives the local time of a fixed moment or of the current second. The constructor reads the
 * environment once, so later changes to the variable have no effect on that clock.
 */
#include "platform/posix/system_clock.h"

#include <cstdlib>
#include <thread>

namespace platform::posix {

LocalTime LocalTimeOf(std::time_t moment) {
  std::tm local{};
  ::localtime_r(&moment, &local);
  LocalTime t;
  // The system counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second still gives two digits
  return t;
}

namespace {

std::optional<std::time_t> FixedMoment() {
  const char* text = std::getenv(kSourceDateEpochVariable);
  if (text == nullptr) return std::nullopt;
  const std::optional<std::int64_t> seconds = ParseSourceDateEpoch(text);
  if (!seconds) return std::nullopt;
  return static_cast<std::time_t>(*seconds);
}

}  // namespace

SystemClock::SystemClock() : fixed_(FixedMoment()) {}

LocalTime SystemClock::Now() { return LocalTimeOf(fixed_ ? *fixed_ : std::time(nullptr)); }

// Waits in real time even when Now() is fixed.
void SystemClock::Sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace platform::posix
