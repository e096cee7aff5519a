#include "platform/win32/windows_clock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <ctime>
#include <optional>
#include <string>

#include "tests/support/scratch_dir.h"

namespace platform::win32 {
namespace {

TEST(WindowsClockTest, SourceDateEpochIsParsedAsOnLinux) {
  const struct {
    const char* text;
    std::optional<std::int64_t> moment;
  } cases[] = {
      {"946684800", 946684800},
      {"0", 0},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"12x", std::nullopt},
      {"1e9", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"253402300799", 253402300799},  // the last second of 9999
      {"253402300800", std::nullopt},
      {"abc", std::nullopt},
      {"5 ", std::nullopt},
      {"67768036191676799", std::nullopt},
      {"9223372036854775807", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSourceDateEpoch(c.text), c.moment);
  }
}

// The local time of a moment, by the C runtime's own conversion.
std::string CrtStamp(std::int64_t moment) {
  const __time64_t t = moment;
  std::tm local{};
  EXPECT_EQ(::_localtime64_s(&local, &t), 0);
  char text[32];
  EXPECT_EQ(std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local), 14u);
  return text;
}

TEST(WindowsClockTest, SourceDateEpochFixesEveryStampInLocalTime) {
  // The C runtime reads a TZ variable of its own; without one it takes the system's zone, as the
  // clock does.
  const test_support::ScopedEnv no_tz("TZ", nullptr);
  for (const char* moment : {"946684800", "1721053805", "1709208000", "1704067199"}) {
    SCOPED_TRACE(moment);
    const test_support::ScopedEnv epoch("SOURCE_DATE_EPOCH", moment);
    WindowsClock clock;
    EXPECT_EQ(FormatTimestamp(clock.Now()), CrtStamp(std::stoll(moment)));
    EXPECT_EQ(FormatTimestamp(clock.Now()), FormatTimestamp(LocalTimeOf(std::stoll(moment))));
  }
  // A malformed value leaves the clock running.
  const test_support::ScopedEnv epoch("SOURCE_DATE_EPOCH", "soon");
  EXPECT_GE(WindowsClock().Now().year, 2024);
}

TEST(WindowsClockTest, NowIsTheLocalTimeOfTheCurrentSecond) {
  const test_support::ScopedEnv no_fixed_moment("SOURCE_DATE_EPOCH", nullptr);
  const test_support::ScopedEnv no_tz("TZ", nullptr);
  // The clock reads the time itself: read it between two reads of the same second.
  LocalTime now;
  __time64_t before = 0;
  __time64_t after = 1;
  for (int attempt = 0; attempt < 100 && before != after; ++attempt) {
    before = ::_time64(nullptr);
    now = WindowsClock().Now();
    after = ::_time64(nullptr);
  }
  ASSERT_EQ(before, after);
  EXPECT_EQ(FormatTimestamp(now), CrtStamp(before));
}

}  // namespace
}  // namespace platform::win32
