#include "platform/posix/system_clock.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <thread>

namespace platform::posix {

LocalTime LocalTimeOf(std::time_t moment) {
  std::tm local{};
  ::localtime_r(&moment, &local);
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second still gives two digits
  return t;
}

std::optional<std::time_t> ParseSourceDateEpoch(const char* text) {
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long long seconds = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' ||
      seconds > static_cast<unsigned long long>(std::numeric_limits<std::time_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::time_t>(seconds);
}

SystemClock::SystemClock() : fixed_(ParseSourceDateEpoch(std::getenv("SOURCE_DATE_EPOCH"))) {}

LocalTime SystemClock::Now() { return LocalTimeOf(fixed_ ? *fixed_ : std::time(nullptr)); }

void SystemClock::Sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace platform::posix
