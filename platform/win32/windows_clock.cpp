/*
 * Gives the local time and pauses the calling thread. SOURCE_DATE_EPOCH is read once, in the
 * constructor; if it yields a time, Now() returns that same moment on each call, otherwise the
 * system's clock.
 */
#include "platform/win32/windows_clock.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 11'644'473'600;

LocalTime FromSystemTime(const SYSTEMTIME& t) {
  LocalTime local;
  local.year = t.wYear;
  local.month = t.wMonth;
  local.day = t.wDay;
  local.hour = t.wHour;
  local.minute = t.wMinute;
  local.second = std::min<int>(t.wSecond, 59);
  return local;
}

// The variable's value as UTF-8; nothing when it is not set.
std::optional<std::string> Variable(const wchar_t* name) {
  // The size includes the NUL, so a variable that is set but empty gives 1 and not 0.
  const DWORD length = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring value(length, L'\0');
  const DWORD written = ::GetEnvironmentVariableW(name, value.data(), length);
  value.resize(std::min<DWORD>(written, length));
  return FromWide(value);
}

}  // namespace

LocalTime LocalTimeOf(std::int64_t seconds) {
  // FILETIME counts units of 100 ns: second 0 of 1970 becomes 116444736000000000.
  const auto ticks = static_cast<ULONGLONG>(seconds + kUnixEpochInFileTime) * 10'000'000u;
  FILETIME file_time;
  file_time.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFF'FFFFu);
  file_time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (::FileTimeToSystemTime(&file_time, &utc) == 0) return {};
  // Without a usable time zone conversion the UTC time stands in.
  if (::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == 0) local = utc;
  return FromSystemTime(local);
}

WindowsClock::WindowsClock() {
  const std::optional<std::string> epoch = Variable(L"SOURCE_DATE_EPOCH");
  if (epoch) fixed_ = ParseSourceDateEpoch(*epoch);
}

LocalTime WindowsClock::Now() {
  if (fixed_) return LocalTimeOf(*fixed_);
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return FromSystemTime(now);
}

void WindowsClock::Sleep(std::chrono::milliseconds duration) {
  // A negative duration becomes 0, and the upper bound stays below INFINITE, with which Sleep
  // would never return.
  const auto wait = std::clamp<std::chrono::milliseconds::rep>(duration.count(), 0, INFINITE - 1);
  ::Sleep(static_cast<DWORD>(wait));
}

}  // namespace platform::win32
