#include "pipeline/totals.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pipeline {
namespace {

bool ShowsWindow(const AppState& state) {
  return state.Mode == RunMode::Interactive && state.list_view != nullptr;
}

bool FitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

platform::Status OutOfRange(std::string_view total_name) {
  return platform::Status::InvalidInput(
      "the total of the " + std::string(total_name) + " would exceed " +
      std::to_string(std::numeric_limits<std::int32_t>::max()) + " bytes");
}

// Sets and shows the total of the source sizes; any change of it makes the registered total
// unknown.
platform::Status SetOriginalTotal(AppState& state, std::int64_t total) {
  if (!FitsInt32(total)) return OutOfRange("source sizes");
  state.TotalOriginalSize = static_cast<std::int32_t>(total);
  if (ShowsWindow(state)) state.list_view->ShowOriginalTotal(BytesLabel(state.TotalOriginalSize));
  ResetRegisteredTotal(state);
  return platform::Status::Ok();
}

}  // namespace

std::string BytesLabel(std::int32_t total) { return std::to_string(total) + " Bytes"; }

platform::Status AddOriginalSize(AppState& state, std::int32_t size) {
  return SetOriginalTotal(state, std::int64_t{state.TotalOriginalSize} + size);
}

platform::Status SubtractOriginalSize(AppState& state, std::int32_t size) {
  const std::int64_t total = std::int64_t{state.TotalOriginalSize} - size;
  return SetOriginalTotal(state, total < 0 ? 0 : total);
}

void ResetRegisteredTotal(AppState& state) {
  state.TotalRegisteredSize = 0;
  if (ShowsWindow(state)) state.list_view->ShowRegisteredTotal(std::string(kUnknownBytesLabel));
}

platform::Status AddRegisteredSize(AppState& state, std::int32_t size) {
  const std::int64_t total = std::int64_t{state.TotalRegisteredSize} + size;
  if (!FitsInt32(total)) return OutOfRange("sizes to register");
  state.TotalRegisteredSize = static_cast<std::int32_t>(total);
  if (ShowsWindow(state)) {
    state.list_view->ShowRegisteredTotal(BytesLabel(state.TotalRegisteredSize));
  }
  return platform::Status::Ok();
}

void ShowStatus(const AppState& state, platform::StatusLine& status, const std::string& text) {
  if (state.Mode == RunMode::Interactive) status.ShowStatus(text);
}

}  // namespace pipeline
