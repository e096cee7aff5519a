#pragma once

// The parts stage of a build: the documents of a batch cut into pieces, compressed and streamed
// into the parts table.

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/build_control.h"
#include "pipeline/document_batch.h"
#include "platform/services.h"
#include "tables/parts_table.h"

namespace pipeline {

// What the parts stage made of one document of the batch.
struct DocumentResult {
  std::string doc_id;                // stamp + index ("000"), empty when not made
  std::int32_t part_count = 0;       // 0 when not made
  std::int32_t registered_size = 0;  // 0 when not made
};

// One result per document, indexed like the batch.
using BuildResults = std::vector<DocumentResult>;

// Writes the parts table at `parts_path` and fills `results` (one per document of `batch`).
// Documents are read in windows and cut on the fly; the pieces are compressed (on
// state.compression_threads workers when more than 1) and their records written in batch order.
// What a failed document does to the stage is decided in pipeline/document_failure.h: every
// document is tried even when an earlier one failed, except that an unreadable document or a
// failure of the parts table file itself ends the stage at once. kFailed when anything failed;
// the problems have been shown, and the caller deletes the partial table. Uses `services.status`
// as it is: the caller hands in a silent status line outside Interactive mode.
// In Interactive mode it shows its progress on state.list_view, in the documents' source bytes.
// A failure of the table file is shown as one of DOCPARTS.CVD at `shown_path` (`parts_path`
// when empty): the user's table, never the temporary name it is written under.
base::Status BuildPartsTable(const DocumentBatch& batch, const std::string& parts_path,
                             AppState& state, tables::PartsIdCounter& parts_ids,
                             platform::Services& services, BuildResults& results,
                             const BuildControl* control = nullptr,
                             const std::string& shown_path = {});

}  // namespace pipeline
