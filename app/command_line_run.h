#pragma once

// The CommandLine runs: documents given as title/path/description triples, or as the FILEs of
// --files, built once.

#include <string>

#include "app/command_line.h"
#include "base/status.h"
#include "pipeline/app_state.h"
#include "platform/services.h"

namespace app {

// Reads the triples of the argument text, tests that every document exists and builds once.
// kInvalidInput (nothing shown, nothing touched) when there is no complete triple; kFailed when a
// document is missing (shown) or the build failed.
base::Status RunCommandLineBatch(const std::string& argument_text, pipeline::AppState& state,
                                 platform::Services& services);

// Builds the FILEs of a --files invocation in their order, with its document set if it names one.
// A FILE's title is its file name (without its extension when state.omit_extension is on) unless
// --title gave one. kFailed when a document is missing (shown, nothing touched) or the build
// failed. REQUIRES: invocation.files_form.
base::Status RunFilesBatch(const Invocation& invocation, pipeline::AppState& state,
                           platform::Services& services);

}  // namespace app
