#include "platform/posix/system_clock.h"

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

LocalTime SystemClock::Now() { return LocalTimeOf(std::time(nullptr)); }

void SystemClock::Sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace platform::posix
