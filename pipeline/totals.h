#pragma once

// The two size totals of AppState and the status line. In Interactive mode they also show in the
// main window (through AppState::list_view); in the batch modes they touch no window.

#include <cstdint>
#include <string>

#include "pipeline/app_state.h"
#include "platform/messages.h"
#include "platform/status.h"

namespace pipeline {

// TotalOriginalSize += size; shows it; then ResetRegisteredTotal. A total that would leave the
// 32-bit signed range is kInvalidInput and leaves the total as it was.
platform::Status AddOriginalSize(AppState& state, std::int32_t size);
// TotalOriginalSize -= size, never below 0; shows it; then ResetRegisteredTotal.
platform::Status SubtractOriginalSize(AppState& state, std::int32_t size);
// TotalRegisteredSize = 0; shows "? Bytes".
void ResetRegisteredTotal(AppState& state);
// TotalRegisteredSize += size; shows it.
platform::Status AddRegisteredSize(AppState& state, std::int32_t size);

// "1234 Bytes".
std::string BytesLabel(std::int32_t total);
inline constexpr std::string_view kUnknownBytesLabel = "? Bytes";

// Shows `text` on the status line in Interactive mode; does nothing in the batch modes.
void ShowStatus(const AppState& state, platform::StatusLine& status, const std::string& text);

}  // namespace pipeline
