#pragma once

// The ListFile run: reads a list file, may define a document set, and builds once.

#include <cstddef>
#include <string>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "platform/services.h"

namespace app {

// The entry count is 16-bit signed.
inline constexpr std::size_t kMaxEntries = 32'767;

// Validates the list file at `path` (used verbatim) and builds its entries. kInvalidInput (nothing
// shown, nothing touched) when the file holds no complete entry; kFailed when a message stopped
// the run or the build failed. Nothing is built, created or deleted unless every entry's document
// exists and the document-set lines are sound.
base::Status RunListFileBatch(const std::string& path, pipeline::AppState& state,
                              platform::Services& services);

}  // namespace app
