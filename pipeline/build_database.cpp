#include "pipeline/build_database.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/build_messages.h"
#include "pipeline/build_outputs.h"
#include "pipeline/document_failure.h"
#include "pipeline/hand_off.h"
#include "tables/document_set_table.h"
#include "tables/documents_table.h"

namespace pipeline {
namespace {

using base::Status;
using platform::Services;

void DeleteIfFile(platform::FileSystem& files, const std::string& path) {
  if (!path.empty() && files.IsFile(path)) (void)files.Delete(path);
}

// Where the table files go, ending in the system's separator.
base::Result<std::string> OutputDirectory(const AppState& state, platform::FileSystem& files) {
  if (state.mode == RunMode::kInteractive) return GetTempDirectory(files);
  if (!state.output_dir.empty()) return files.JoinPath(state.output_dir, "");
  base::Result<std::string> current = files.CurrentDirectory();
  if (!current.ok()) return current.status();
  return files.JoinPath(*current, "");
}

// Takes the folder `dir` for this build and clears it of older tables. A failure has been shown.
base::Result<std::unique_ptr<BuildOutputs>> OpenOutputs(const std::string& dir, AppState& state,
                                                        Services& services) {
  // One build per folder: a second one stops here and touches nothing.
  base::Result<std::unique_ptr<BuildOutputs>> outputs = BuildOutputs::Lock(dir, services.files);
  if (!outputs.ok()) {
    std::string folder = dir;
    if (folder.size() > 1) folder.pop_back();  // "/work/out", not "/work/out/"
    ShowError(services.messages, outputs.status().code() == base::StatusCode::kFailed
                                     ? Status::Failed(build_messages::FolderInUse(folder))
                                     : outputs.status());
    return Status::Failed("the folder " + dir + " is in use by another build");
  }
  state.doc_parts_path = (*outputs)->final_path(OutputTable::kParts);
  state.docs_path = (*outputs)->final_path(OutputTable::kDocuments);
  state.doc_set_path = (*outputs)->final_path(OutputTable::kDocumentSet);
  const Status started = (*outputs)->Start();
  if (!started.ok()) {
    ShowError(services.messages, started);
    return Status::Failed(started.message());
  }
  return outputs;
}

// The documents' records, in batch order, as the documents and document-set tables take them.
std::vector<tables::DocumentRecord> DocumentRecords(const DocumentBatch& batch,
                                                    const BuildResults& results) {
  std::vector<tables::DocumentRecord> records;
  records.reserve(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    records.push_back({results[i].doc_id, batch[i].title, batch[i].description,
                       results[i].part_count, results[i].registered_size});
  }
  return records;
}

// Writes the tables under their temporary names; the number of tables made, or the failure,
// which has been shown.
base::Result<std::size_t> WriteTables(const DocumentBatch& batch, AppState& state,
                                      tables::PartsIdCounter& parts_ids, Services& services,
                                      const BuildOutputs& outputs, const BuildControl* control) {
  auto show = [&services](std::string_view text) { services.status.ShowStatus(std::string(text)); };
  show(build_messages::kMakingDocParts);
  BuildResults results;
  Status built = BuildPartsTable(batch, outputs.temporary_path(OutputTable::kParts), state,
                                 parts_ids, services, results, control);
  if (!built.ok()) return Status::Failed(built.message());
  if (control != nullptr && control->cancelled()) return Status::Failed("the build was stopped");

  show(build_messages::kMakingDocs);
  const std::vector<tables::DocumentRecord> records = DocumentRecords(batch, results);
  const tables::DocumentSet doc_set{state.doc_set_active, state.doc_set_id, state.doc_set_name,
                                    state.doc_set_desc};
  built = tables::WriteDocumentsTable(records, state.compress, doc_set,
                                      outputs.temporary_path(OutputTable::kDocuments),
                                      services.files, services.code_page);
  if (!built.ok()) {
    ShowError(services.messages, built);
    return built;
  }
  if (!state.doc_set_active) return std::size_t{2};

  show(build_messages::kMakingDocSet);
  built = tables::WriteDocumentSetTable(records, state.doc_set_id,
                                        outputs.temporary_path(OutputTable::kDocumentSet),
                                        services.files, services.code_page);
  if (!built.ok()) {
    ShowError(services.messages, built);
    return built;
  }
  return std::size_t{3};
}

}  // namespace

base::Result<std::string> GetTempDirectory(platform::FileSystem& files) {
  base::Result<std::string> dir = files.ProcessTempDirectory();
  if (!dir.ok()) return dir.status();
  return files.JoinPath(*dir, "");
}

void DeleteBuildOutputs(const AppState& state, platform::FileSystem& files) {
  DeleteIfFile(files, state.doc_parts_path);
  DeleteIfFile(files, state.docs_path);
  DeleteIfFile(files, state.doc_set_path);
}

Status BuildDatabase(const DocumentBatch& batch, AppState& state, tables::PartsIdCounter& parts_ids,
                     Services& services, const BuildControl* control) {
  platform::SilentStatusLine silent;
  platform::StatusLine& status_line = state.mode == RunMode::kInteractive
                                          ? services.status
                                          : static_cast<platform::StatusLine&>(silent);
  Services build_services = platform::ReplaceServices(services, {.status = &status_line});
  auto show = [&](std::string_view text) { status_line.ShowStatus(std::string(text)); };
  auto fail = [&](std::string message) {
    show(build_messages::kFailed);
    return Status::Failed(std::move(message));
  };

  base::Result<std::string> dir = OutputDirectory(state, services.files);
  if (!dir.ok()) {
    ShowError(services.messages, dir.status());
    return fail("no output directory");
  }
  base::Result<std::unique_ptr<BuildOutputs>> outputs = OpenOutputs(*dir, state, services);
  if (!outputs.ok()) return fail(outputs.status().message());

  // A build that could not make every table leaves nothing half-made behind, under the tables'
  // names or the temporary ones.
  const base::Result<std::size_t> tables_made =
      WriteTables(batch, state, parts_ids, build_services, **outputs, control);
  if (!tables_made.ok()) {
    (*outputs)->Abandon();
    return fail(tables_made.status().message());
  }
  // Every table is complete: only now do they take their names.
  const Status committed = (*outputs)->Commit(*tables_made);
  if (!committed.ok()) {
    ShowError(services.messages, committed);
    (*outputs)->Abandon();
    return fail(committed.message());
  }

  if (state.mode == RunMode::kInteractive) {
    show(build_messages::kPreparingAutoSync);
    if (!HandOff((*outputs)->committed(), state, services)) {
      return fail("the install command could not be started");
    }
  }
  show(build_messages::kDone);
  return Status::Ok();
}

}  // namespace pipeline
