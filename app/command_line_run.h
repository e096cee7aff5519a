#pragma once

// The CommandLine run: documents given as title/path/description triples, built once.

#include <string>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "platform/services.h"

namespace app {

// Reads the triples of the argument text, tests that every document exists and builds once.
// kInvalidInput (nothing shown, nothing touched) when there is no complete triple; kFailed when a
// document is missing (shown) or the build failed.
base::Status RunCommandLineBatch(const std::string& argument_text, pipeline::AppState& state,
                                 platform::Services& services);

}  // namespace app
