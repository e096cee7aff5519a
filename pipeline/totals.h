#pragma once

// The two size totals of AppState and the status line. In Interactive mode they also show in the
// main window (through AppState::list_view); in the batch modes they touch no window.

#include <cstdint>
#include <string>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/document_list_view.h"
#include "platform/messages.h"

namespace pipeline {

// total_original_size += size; shows it; then ResetRegisteredTotal. A total that would leave the
// 32-bit signed range is kInvalidInput and leaves the total as it was.
base::Status AddOriginalSize(AppState& state, std::int32_t size);
// total_original_size -= size, never below 0; shows it; then ResetRegisteredTotal.
base::Status SubtractOriginalSize(AppState& state, std::int32_t size);
// total_registered_size = 0; shows "? Bytes".
void ResetRegisteredTotal(AppState& state);
// total_registered_size += size; shows it.
base::Status AddRegisteredSize(AppState& state, std::int32_t size);

// "1234 Bytes".
std::string BytesLabel(std::int32_t total);
inline constexpr std::string_view kUnknownBytesLabel = "? Bytes";

// Shows `text` on the status line in Interactive mode; does nothing in the batch modes.
void ShowStatus(const AppState& state, platform::StatusLine& status, const std::string& text);

}  // namespace pipeline
