#pragma once

// The local clock and the build's only wait.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct LocalTime {
  int year = 0;    // four digits
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// "YYYYMMDDHHMMSS": 14 digits, the hour from 00 to 23.
inline std::string FormatTimestamp(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// The variable that fixes every stamp of a build, for builds that give the same tables twice.
inline constexpr char kSourceDateEpochVariable[] = "SOURCE_DATE_EPOCH";
// 9999-12-31 23:59:59 UTC: later moments have no four-digit year.
inline constexpr std::int64_t kLastSourceDateEpoch = 253'402'300'799;

// The moment a SOURCE_DATE_EPOCH value names, in seconds since 1970-01-01 00:00 UTC: decimal digits
// alone (no sign, blank or other byte), from 0 to kLastSourceDateEpoch. Nothing for any other
// text; both systems' clocks read it here, so they agree on every value.
inline std::optional<std::int64_t> ParseSourceDateEpoch(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t seconds = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
    if (seconds > kLastSourceDateEpoch) return std::nullopt;  // before it could overflow
  }
  return seconds;
}

}  // namespace platform
