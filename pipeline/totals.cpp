/*
 * Keeps the two running byte totals in AppState and mirrors their changes in the list view. Adding
 * and subtracting source sizes both go through SetOriginalTotal, which checks, stores and shows
 * the sum, then clears the registered total. Registered sizes must therefore be added after the
 * last change of the source sizes, or they are lost.
 */
#include "pipeline/totals.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "pipeline/document_list_view.h"

namespace pipeline {
namespace {

// list_view may be null even in Interactive mode; the totals are then kept without being shown.
bool ShowsWindow(const AppState& state) {
  return state.mode == RunMode::kInteractive && state.list_view != nullptr;
}

bool FitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

base::Status OutOfRange(std::string_view total_name) {
  return base::Status::InvalidInput(
      "the total of the " + std::string(total_name) + " would exceed " +
      std::to_string(std::numeric_limits<std::int32_t>::max()) + " bytes");
}

// Sets and shows the total of the source sizes; any change of it makes the registered total
// unknown.
base::Status SetOriginalTotal(AppState& state, std::int64_t total) {
  // Tested before anything is stored, so a refused sum leaves the registered total and the window
  // untouched too.
  if (!FitsInt32(total)) return OutOfRange("source sizes");
  state.total_original_size = static_cast<std::int32_t>(total);
  if (ShowsWindow(state)) state.list_view->ShowOriginalTotal(BytesLabel(state.total_original_size));
  ResetRegisteredTotal(state);
  return base::Status::Ok();
}

}  // namespace

std::string BytesLabel(std::int32_t total) { return std::to_string(total) + " Bytes"; }

base::Status AddOriginalSize(AppState& state, std::int32_t size) {
  // Widened before adding: 2147483647 + 1 gives 2147483648 and is refused, where a 32-bit sum
  // would overflow.
  return SetOriginalTotal(state, std::int64_t{state.total_original_size} + size);
}

base::Status SubtractOriginalSize(AppState& state, std::int32_t size) {
  const std::int64_t total = std::int64_t{state.total_original_size} - size;
  // Taking 500 from 300 gives -200, which is stored as 0.
  return SetOriginalTotal(state, total < 0 ? 0 : total);
}

void ResetRegisteredTotal(AppState& state) {
  state.total_registered_size = 0;
  if (ShowsWindow(state)) state.list_view->ShowRegisteredTotal(std::string(kUnknownBytesLabel));
}

base::Status AddRegisteredSize(AppState& state, std::int32_t size) {
  const std::int64_t total = std::int64_t{state.total_registered_size} + size;
  // On refusal the sizes added earlier stay counted.
  if (!FitsInt32(total)) return OutOfRange("sizes to register");
  state.total_registered_size = static_cast<std::int32_t>(total);
  if (ShowsWindow(state)) {
    state.list_view->ShowRegisteredTotal(BytesLabel(state.total_registered_size));
  }
  return base::Status::Ok();
}

void ShowStatus(const AppState& state, platform::StatusLine& status, const std::string& text) {
  // Needs no list view, so the mode alone decides.
  if (state.mode == RunMode::kInteractive) status.ShowStatus(text);
}

}  // namespace pipeline
