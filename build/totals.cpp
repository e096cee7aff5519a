/*
 * Keeps two running byte totals in AppState, the source sizes and the sizes to register, and
 * mirrors them to the window's list when there is one. Sums are made in 64 bits and stored only if
 * they fit the 32-bit field; otherwise the caller gets InvalidInput and both state and window stay
 * as they were. A change of the source total clears the registered one, so registered sizes are
 * added after it.
 */
#include "build/totals.h"

#include <cstdint>
#include <limits>
#include <string>

namespace build {
namespace {

// Callers use list_view without a test of their own once this is true.
bool ShowsWindow(const AppState& state) {
  return state.Mode == RunMode::Interactive && state.list_view != nullptr;
}

void ShowOriginalTotal(const AppState& state) {
  if (ShowsWindow(state)) state.list_view->ShowOriginalTotal(BytesLabel(state.TotalOriginalSize));
}

bool FitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::string BytesLabel(std::int32_t total) { return std::to_string(total) + " Bytes"; }

platform::Status AddOriginalSize(AppState& state, std::int32_t size) {
  // Widened before adding: 2,147,483,000 + 1,000 gives 2,147,484,000, which is refused instead of
  // overflowing.
  const std::int64_t total = std::int64_t{state.TotalOriginalSize} + size;
  if (!FitsInt32(total)) {
    return platform::Status::InvalidInput("the total of the source sizes would exceed " +
                                          std::to_string(std::numeric_limits<std::int32_t>::max()) +
                                          " bytes");
  }
  state.TotalOriginalSize = static_cast<std::int32_t>(total);
  ShowOriginalTotal(state);
  ResetRegisteredTotal(state);
  return platform::Status::Ok();
}

platform::Status SubtractOriginalSize(AppState& state, std::int32_t size) {
  std::int64_t total = std::int64_t{state.TotalOriginalSize} - size;
  // Taking off more than is there ends at zero: 100 - 300 gives 0.
  if (total < 0) total = 0;
  if (!FitsInt32(total)) {
    return platform::Status::InvalidInput("the total of the source sizes would exceed " +
                                          std::to_string(std::numeric_limits<std::int32_t>::max()) +
                                          " bytes");
  }
  state.TotalOriginalSize = static_cast<std::int32_t>(total);
  ShowOriginalTotal(state);
  ResetRegisteredTotal(state);
  return platform::Status::Ok();
}

void ResetRegisteredTotal(AppState& state) {
  state.TotalRegisteredSize = 0;
  // The window shows the label for an unknown size, not "0 Bytes", although the stored total is 0.
  if (ShowsWindow(state)) state.list_view->ShowRegisteredTotal(std::string(kUnknownBytesLabel));
}

platform::Status AddRegisteredSize(AppState& state, std::int32_t size) {
  const std::int64_t total = std::int64_t{state.TotalRegisteredSize} + size;
  if (!FitsInt32(total)) {
    return platform::Status::InvalidInput("the total of the sizes to register would exceed " +
                                          std::to_string(std::numeric_limits<std::int32_t>::max()) +
                                          " bytes");
  }
  state.TotalRegisteredSize = static_cast<std::int32_t>(total);
  if (ShowsWindow(state)) {
    state.list_view->ShowRegisteredTotal(BytesLabel(state.TotalRegisteredSize));
  }
  return platform::Status::Ok();
}

// Depends on the mode alone; a missing list_view does not silence the status line.
void ShowStatus(const AppState& state, platform::StatusLine& status, const std::string& text) {
  if (state.Mode == RunMode::Interactive) status.ShowStatus(text);
}

}  // namespace build
