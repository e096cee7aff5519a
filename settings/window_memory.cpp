/*
 * Keeps window bounds, the maximised state and column widths as text in a settings store, in the
 * section the caller names. Numbers leave through SingleText() and come back through
 * ParseNumber(). Saving stops at the first failed write and returns its status, with the values
 * written before it left in the store. Restoring reports nothing and leaves a number alone when
 * its stored text cannot be parsed, so callers fill in their defaults first.
 */
#include "settings/window_memory.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace settings {

namespace {

constexpr std::string_view kLeft = "Left";
constexpr std::string_view kTop = "Top";
constexpr std::string_view kWidth = "Width";
constexpr std::string_view kHeight = "Height";
constexpr std::string_view kMaximized = "Maximized";
// The bounds that go with kMaximized. Their own key names let them share a section with the plain
// bounds without overwriting them.
constexpr std::string_view kNormalLeft = "NormalLeft";
constexpr std::string_view kNormalTop = "NormalTop";
constexpr std::string_view kNormalWidth = "NormalWidth";
constexpr std::string_view kNormalHeight = "NormalHeight";

std::string ColumnKey(std::size_t column) {
  return std::string(kColumnWidthKey) + std::to_string(column);
}

// Passes the present value to Read() as text; `value` changes only if the text that comes back is
// a finite number.
void RestoreOne(platform::SettingsStore& store, const std::string& section, std::string_view key,
                double& value) {
  const std::string text = store.Read(section, std::string(key), SingleText(value));
  if (const auto parsed = ParseNumber(text)) value = *parsed;
}

}  // namespace

// Narrows to single precision first: 1234.56789 becomes "1234.568". From eight integral digits on,
// the exponent form appears: 12345678 becomes "1.234568E+07".
std::string SingleText(double value) {
  auto single = static_cast<float>(value);
  if (single == 0.0f) single = 0.0f;  // no "-0"
  // Ample for seven digits: "-1.234568E-38" takes 13 characters.
  char text[32];
  // Seven significant digits: what a single-precision value holds. Integral values come out
  // without a decimal point.
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, single, std::chars_format::general, 7);
  if (ec != std::errc()) return "0";
  std::string result(text, end);
  for (char& c : result) {
    if (c == 'e') c = 'E';
  }
  return result;
}

// Trims spaces, but not tabs, and requires the rest to be one number: " 12.5 " gives 12.5, while
// "12px" stops before the end and gives nothing. The decimal sign is "." in every locale.
std::optional<double> ParseNumber(const std::string& text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::nullopt;
  std::size_t last = text.find_last_not_of(' ');
  const char* first = text.data() + begin;
  const char* end = text.data() + last + 1;
  // std::from_chars does not accept a leading "+", so it is skipped here.
  if (*first == '+') ++first;
  double value = 0;
  const auto [stop, ec] = std::from_chars(first, end, value);
  // "inf" and "nan" parse successfully, so they have to be refused separately.
  if (ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "frmMain" and "lvDocList" give "frmMain.lvDocList" when qualified; unqualified, lists of the
// same name in different windows share one section.
std::string ListViewSection(const std::string& window_name, const std::string& list_name,
                            bool qualify_with_parent) {
  return qualify_with_parent ? window_name + "." + list_name : list_name;
}

base::Status SaveWindowPlacement(platform::SettingsStore& store, const std::string& window_name,
                                 const WindowPlacement& placement, bool minimised) {
  // A minimised window has no bounds worth keeping: the previous run's values stay.
  if (minimised) return base::Status::Ok();
  const std::pair<std::string_view, double> bounds[] = {{kLeft, placement.left},
                                                        {kTop, placement.top},
                                                        {kWidth, placement.width},
                                                        {kHeight, placement.height}};
  for (const auto& [key, value] : bounds) {
    base::Status s = store.Write(window_name, std::string(key), SingleText(value));
    if (!s.ok()) return s;
  }
  return base::Status::Ok();
}

void RestoreWindowPlacement(platform::SettingsStore& store, const std::string& window_name,
                            WindowPlacement& placement) {
  RestoreOne(store, window_name, kLeft, placement.left);
  RestoreOne(store, window_name, kTop, placement.top);
  RestoreOne(store, window_name, kWidth, placement.width);
  RestoreOne(store, window_name, kHeight, placement.height);
}

base::Status SaveWindowState(platform::SettingsStore& store, const std::string& window_name,
                             const WindowState& window_state, bool minimised) {
  // As in SaveWindowPlacement(), the stored values stay untouched, the maximised flag included.
  if (minimised) return base::Status::Ok();
  base::Status s =
      store.Write(window_name, std::string(kMaximized), window_state.maximised ? "True" : "False");
  if (!s.ok()) return s;
  const WindowPlacement& normal = window_state.normal;
  const std::pair<std::string_view, double> bounds[] = {{kNormalLeft, normal.left},
                                                        {kNormalTop, normal.top},
                                                        {kNormalWidth, normal.width},
                                                        {kNormalHeight, normal.height}};
  for (const auto& [key, value] : bounds) {
    s = store.Write(window_name, std::string(key), SingleText(value));
    if (!s.ok()) return s;
  }
  return base::Status::Ok();
}

void RestoreWindowState(platform::SettingsStore& store, const std::string& window_name,
                        WindowState& window_state) {
  // Unlike the numbers, the flag is overwritten in any case: "TRUE" and "true" set it, and other
  // text, such as "1", clears it.
  std::string maximised = store.Read(window_name, std::string(kMaximized), "False");
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values.
  for (char& c : maximised) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  window_state.maximised = maximised == "true";
  RestoreOne(store, window_name, kNormalLeft, window_state.normal.left);
  RestoreOne(store, window_name, kNormalTop, window_state.normal.top);
  RestoreOne(store, window_name, kNormalWidth, window_state.normal.width);
  RestoreOne(store, window_name, kNormalHeight, window_state.normal.height);
}

base::Status SaveColumnWidths(platform::SettingsStore& store, const std::string& section,
                              const std::vector<double>& widths) {
  for (std::size_t n = 0; n < widths.size(); ++n) {
    // Keys count from 1: widths[0] is stored under "ColumnWidth-1".
    base::Status s = store.Write(section, ColumnKey(n + 1), SingleText(widths[n]));
    if (!s.ok()) return s;
  }
  return base::Status::Ok();
}

void RestoreColumnWidths(platform::SettingsStore& store, const std::string& section,
                         std::vector<double>& widths) {
  // The vector's size decides how many columns are read, so the caller sizes it beforehand; an
  // empty one restores nothing.
  for (std::size_t n = 0; n < widths.size(); ++n) {
    RestoreOne(store, section, ColumnKey(n + 1), widths[n]);
  }
}

}  // namespace settings
