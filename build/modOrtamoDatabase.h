#pragma once

// The build pipeline: a DocumentBatch in, DOCPARTS.CVD, DOCS.CVD and (with a document set)
// DOCSET.CVD out, handed to the install command in Interactive mode.

#include <cstdint>
#include <string>
#include <vector>

#include "build/app_state.h"
#include "platform/services.h"
#include "platform/status.h"

namespace build::modOrtamoDatabase {

inline constexpr std::string_view kInstallCommand = "cvxinst";

// Per-document results of the parts stage, indexed like the batch.
struct BuildResults {
  std::vector<std::string> DocIds;           // stamp + index ("000"), empty when not made
  std::vector<std::int32_t> PartCounts;      // 0 when not made
  std::vector<std::int32_t> RegisteredSizes; // 0 when not made
};

// Runs one build. Ok when every table was written (and, in Interactive mode, handed off); a failed
// Status when a document failed or a file could not be written: the problems have then been shown
// to the user, DOCS.CVD and DOCSET.CVD are not written and partial outputs are deleted.
platform::Status BuildDatabase(const DocumentBatch& batch, AppState& state,
                               platform::Services& services);

// The output directory of interactive builds, ending in "/".
platform::Result<std::string> GetTempDirectory(platform::FileSystem& files);

// Deletes the last build's three table files, each if it exists; failures are ignored.
void DeleteBuildOutputs(const AppState& state, platform::FileSystem& files);

}  // namespace build::modOrtamoDatabase
