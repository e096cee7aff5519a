/*
 * Makes document ids from a time stamp and a batch index, and set ids from a time stamp and "999".
 * Both forms can give the same text, as index 999 does under an equal stamp, so
 * FreeDocumentSetId() reads a taken set id back into a second, steps through the calendar and
 * formats each second anew until no document has the id.
 */
#include "pipeline/document_ids.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>

namespace pipeline {
namespace {

constexpr std::string_view kDocumentSetIdSuffix = "999";
constexpr std::size_t kStampDigits = 14;  // YYYYMMDDHHMMSS
constexpr int kLastYear = 9999;           // the last one with four digits

using Seconds = std::chrono::sys_seconds;

std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
  const std::string_view digits = text.substr(at, count);
  // Checked before the conversion, since from_chars would take a leading minus and stop quietly at
  // the first other character: "1a" would give 1.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// The second a set id names, counted as if its local time were UTC: only the calendar matters.
std::optional<Seconds> SetIdSecond(std::string_view id) {
  // The length is tested first, which keeps substr() here and in the Digits() calls below within
  // the text.
  if (id.size() != kStampDigits + kDocumentSetIdSuffix.size() ||
      id.substr(kStampDigits) != kDocumentSetIdSuffix) {
    return std::nullopt;
  }
  const auto year = Digits(id, 0, 4), month = Digits(id, 4, 2), day = Digits(id, 6, 2);
  const auto hour = Digits(id, 8, 2), minute = Digits(id, 10, 2), second = Digits(id, 12, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // Digits alone do not make a date: 20230230 passes the checks above and is refused here.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
         std::chrono::seconds(*second);
}

platform::LocalTime CalendarTime(Seconds t) {
  // Rounds down, not toward zero, so that a time before 1970 keeps a time of day from 0 to 24
  // hours: -1 second is 23:59:59 of the day before.
  const auto days = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day date(days);
  const std::chrono::hh_mm_ss time(t - days);
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

}  // namespace

std::string DocumentIndexText(std::size_t index) {
  std::string text = std::to_string(index);
  // Three digits are the least, not the most: 7 becomes "007", while 1000 stays as it is.
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

std::string DocumentId(std::string_view stamp, std::size_t index) {
  std::string id(stamp);
  id += DocumentIndexText(index);
  return id;
}

std::string DocumentSetId(const platform::LocalTime& now) {
  std::string id = platform::FormatTimestamp(now);
  id += kDocumentSetIdSuffix;
  return id;
}

std::string FreeDocumentSetId(const std::string& set_id,
                              const std::vector<std::string_view>& document_ids) {
  std::vector<std::string_view> taken = document_ids;
  std::sort(taken.begin(), taken.end());
  const auto is_taken = [&taken](std::string_view id) {
    return std::binary_search(taken.begin(), taken.end(), id);
  };
  if (!is_taken(set_id)) return set_id;
  // An id of another form names no second to move from, and comes back unchanged.
  const std::optional<Seconds> made = SetIdSecond(set_id);
  if (!made) return set_id;
  // Each document takes at most one "999" id, so fewer than taken.size() + 1 steps find one free.
  for (const int step : {1, -1}) {
    // From a taken 20240131235959999 the first try is 20240201000000999: the calendar carries
    // over, which adding to the digits would not do.
    for (Seconds t = *made + std::chrono::seconds(step);; t += std::chrono::seconds(step)) {
      const platform::LocalTime time = CalendarTime(t);
      // A fifth digit in the year would break the id's fixed length. From the last second of 9999
      // the forward search ends here at once, and the backward one starts at second 58.
      if (time.year > kLastYear || time.year < 0) break;
      std::string id = DocumentSetId(time);
      if (!is_taken(id)) return id;
    }
  }
  return set_id;
}

}  // namespace pipeline
