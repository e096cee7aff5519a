#pragma once

// The build pipeline: a DocumentBatch in, DOCPARTS.CVD, DOCS.CVD and (with a document set)
// DOCSET.CVD out, handed to the install command in Interactive mode.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/build_control.h"
#include "platform/services.h"
#include "tables/parts_table.h"

namespace pipeline {

// Per-document results of the parts stage, indexed like the batch.
struct BuildResults {
  std::vector<std::string> DocIds;            // stamp + index ("000"), empty when not made
  std::vector<std::int32_t> PartCounts;       // 0 when not made
  std::vector<std::int32_t> RegisteredSizes;  // 0 when not made
};

// Runs one build. Ok when every table was written (and, in Interactive mode, handed off); a
// kFailed Status when a document failed, a file could not be written, another build holds the
// output folder or a hand-off failed: the problems have then been shown to the user. The tables
// are written under temporary names (".DOCPARTS.CVD.marvok-tmp", ...) and take their names only
// when all are complete, so a failed or stopped build leaves no table and no temporary file; a
// failed hand-off keeps the tables. The build holds the folder's lock from its start to the
// renames; leftovers of the temporary names are removed under it.
// The parts records take their DOCPARTS_IDs from `parts_ids`, which the caller keeps for all the
// builds of the process. With a `control` whose Cancel() has been called, the build stops at its
// next document or piece: it fails without a message of its own and leaves no table behind.
base::Status BuildDatabase(const DocumentBatch& batch, AppState& state,
                           tables::PartsIdCounter& parts_ids, platform::Services& services,
                           const BuildControl* control = nullptr);

// The parts stage: writes the parts table at `parts_path` and fills `results` (n entries each).
// Documents are read in windows and cut on the fly; the pieces are compressed (on
// state.compression_threads workers when more than 1) and their records written in batch order.
// Every document is tried even when an earlier one failed, except that an unreadable document or
// a failure of the parts table file itself ends the stage at once. kFailed when anything failed;
// the problems have been shown, and the caller deletes the partial table. Uses `services.status`
// as it is: the caller hands in a silent status line outside Interactive mode.
// In Interactive mode it shows its progress on state.list_view, in source bytes.
base::Status BuildPartsTable(const std::vector<std::string>& paths, const std::string& parts_path,
                             AppState& state, tables::PartsIdCounter& parts_ids,
                             platform::Services& services, BuildResults& results,
                             const BuildControl* control = nullptr);

// "000", "001", ..., "999", "1000": the batch index with at least three digits.
std::string DocumentIndexText(std::size_t index);

// The output directory of interactive builds, ending in the system's separator: this process's own
// folder inside the private temporary directory.
base::Result<std::string> GetTempDirectory(platform::FileSystem& files);

// Deletes the last build's three table files, each if it exists; failures are ignored.
void DeleteBuildOutputs(const AppState& state, platform::FileSystem& files);

}  // namespace pipeline
