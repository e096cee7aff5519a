#pragma once

// The build pipeline: a DocumentBatch in, DOCPARTS.CVD, DOCS.CVD and (with a document set)
// DOCSET.CVD out, handed to the install command in Interactive mode.

#include <string>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/build_control.h"
#include "pipeline/document_batch.h"
#include "pipeline/document_ids.h"
#include "pipeline/parts_stage.h"
#include "platform/services.h"
#include "tables/parts_table.h"

namespace pipeline {

// Runs one build. Ok when every table was written (and, in Interactive mode, handed off); a
// kFailed Status when a document failed, a file could not be written, another build holds the
// output folder, a document or the list file is one of the tables or their temporary files, or a
// hand-off failed: the problems have then been shown to the user. The tables are written as one
// transaction (pipeline/build_outputs.h): a failed or stopped build leaves the older tables as
// they were and no temporary file; a failed hand-off keeps the new tables.
// The parts records take their DOCPARTS_IDs from `parts_ids`, which the caller keeps for all the
// builds of the process. With a `control` whose Cancel() has been called, the build stops at its
// next document or piece: it fails without a message of its own and leaves no table behind.
base::Status BuildDatabase(const DocumentBatch& batch, AppState& state,
                           tables::PartsIdCounter& parts_ids, platform::Services& services,
                           const BuildControl* control = nullptr);

// The output directory of interactive builds, ending in the system's separator: this process's own
// folder inside the private temporary directory.
base::Result<std::string> GetTempDirectory(platform::FileSystem& files);

// Deletes the last build's three table files, each if it exists; failures are ignored.
void DeleteBuildOutputs(const AppState& state, platform::FileSystem& files);

}  // namespace pipeline
