#include "pipeline/build_database.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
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

// A document or the list file that is one of the outputs, under its name or its temporary one
// (the same file, whatever the path says), would be replaced or removed by the build that reads
// it: refused, and shown, before any file is touched.
Status RefuseOutputsAsInputs(const BuildOutputs& outputs, const DocumentBatch& batch,
                             const AppState& state, Services& services) {
  const std::string_view names[] = {tables::kPartsFileName, tables::kDocumentsFileName,
                                    tables::kDocumentSetFileName};
  struct Output {
    std::string path;
    std::string_view table;
  };
  std::vector<Output> existing;  // only a file that exists can be an input
  for (std::size_t t = 0; t < kOutputTableCount; ++t) {
    const auto table = static_cast<OutputTable>(t);
    for (const std::string& path : {outputs.final_path(table), outputs.temporary_path(table)}) {
      if (services.files.Exists(path)) existing.push_back({path, names[t]});
    }
  }
  if (existing.empty()) return Status::Ok();
  std::vector<std::string> inputs;
  if (!state.list_file_path.empty()) inputs.push_back(state.list_file_path);
  for (const BatchDocument& entry : batch) inputs.push_back(entry.path);
  for (const std::string& input : inputs) {
    for (const Output& output : existing) {
      if (!services.files.SameFile(input, output.path)) continue;
      ShowError(services.messages,
                Status::Failed(build_messages::InputIsAnOutput(input, output.table)));
      return Status::Failed(input + " is the build's own output " + output.path);
    }
  }
  return Status::Ok();
}

// Takes the folder `dir` for this build and clears it of a killed build's leftovers. A failure has
// been shown.
base::Result<std::unique_ptr<BuildOutputs>> OpenOutputs(const std::string& dir,
                                                        const DocumentBatch& batch, AppState& state,
                                                        Services& services) {
  // One build per folder: a second one stops here and touches nothing.
  base::Result<std::unique_ptr<BuildOutputs>> outputs = BuildOutputs::Lock(dir, services.files);
  if (!outputs.ok()) {
    std::string folder = dir;
    if (folder.size() > 1) folder.pop_back();  // "/work/out", not "/work/out/"
    // Whoever holds the lock is not known: another build, or another program that locks folders.
    const bool held = outputs.status().code() == base::StatusCode::kFailed;
    ShowError(services.messages,
              held ? Status::Failed(build_messages::FolderInUse(folder)) : outputs.status());
    return Status::Failed(held ? "the folder " + dir + " is locked by another build or program"
                               : outputs.status().message());
  }
  state.doc_parts_path = (*outputs)->final_path(OutputTable::kParts);
  state.docs_path = (*outputs)->final_path(OutputTable::kDocuments);
  state.doc_set_path = (*outputs)->final_path(OutputTable::kDocumentSet);
  const Status refused = RefuseOutputsAsInputs(**outputs, batch, state, services);
  if (!refused.ok()) return refused;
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

// The set's id in this build: one that no document of it has, as every DOC_ID of DOCS.CVD must be.
std::string SetIdOfBuild(const std::string& set_id,
                         const std::vector<tables::DocumentRecord>& records) {
  std::vector<std::string_view> document_ids;
  document_ids.reserve(records.size());
  for (const tables::DocumentRecord& record : records) document_ids.push_back(record.doc_id);
  return FreeDocumentSetId(set_id, document_ids);
}

// Writes the tables under their temporary names; the number of tables made, or the failure,
// which has been shown.
base::Result<std::size_t> WriteTables(const DocumentBatch& batch, AppState& state,
                                      tables::PartsIdCounter& parts_ids, Services& services,
                                      const BuildOutputs& outputs, const BuildControl* control) {
  auto show = [&services](std::string_view text) { services.status.ShowStatus(std::string(text)); };
  show(build_messages::kMakingDocParts);
  BuildResults results;
  Status built =
      BuildPartsTable(batch, outputs.temporary_path(OutputTable::kParts), state, parts_ids,
                      services, results, control, outputs.final_path(OutputTable::kParts));
  if (!built.ok()) return Status::Failed(built.message());
  if (control != nullptr && control->cancelled()) return Status::Failed("the build was stopped");

  show(build_messages::kMakingDocs);
  const std::vector<tables::DocumentRecord> records = DocumentRecords(batch, results);
  const std::string set_id =
      state.doc_set_active ? SetIdOfBuild(state.doc_set_id, records) : state.doc_set_id;
  const tables::DocumentSet doc_set{state.doc_set_active, set_id, state.doc_set_name,
                                    state.doc_set_desc};
  built = tables::WriteDocumentsTable(records, state.compress, doc_set,
                                      outputs.temporary_path(OutputTable::kDocuments),
                                      services.files, services.code_page);
  if (!built.ok()) {
    ShowError(services.messages, outputs.OfTable(built));
    return built;
  }
  if (!state.doc_set_active) return std::size_t{2};

  show(build_messages::kMakingDocSet);
  built = tables::WriteDocumentSetTable(records, set_id,
                                        outputs.temporary_path(OutputTable::kDocumentSet),
                                        services.files, services.code_page);
  if (!built.ok()) {
    ShowError(services.messages, outputs.OfTable(built));
    return built;
  }
  return std::size_t{3};
}

// Shows which tables a commit that failed after `outputs.renamed()` renames left new and which
// old, with its reason.
void ShowTablesNotReplaced(const BuildOutputs& outputs, platform::FileSystem& files,
                           platform::Messages& messages, const Status& why) {
  const std::string_view names[] = {tables::kPartsFileName, tables::kDocumentsFileName,
                                    tables::kDocumentSetFileName};
  std::vector<std::string> new_tables;
  std::vector<std::string> old_tables;
  for (std::size_t t = 0; t < kOutputTableCount; ++t) {
    if (t < outputs.renamed()) {
      new_tables.emplace_back(names[t]);
    } else if (files.Exists(outputs.final_path(static_cast<OutputTable>(t)))) {
      old_tables.emplace_back(names[t]);  // a set table this build does not make is an old one
    }
  }
  // Lines of its own, and the reason escaped where the text is made.
  messages.Show(build_messages::TablesNotReplaced(new_tables, old_tables, why.message()),
                platform::kErrorTitle, platform::MessageIcon::kStop);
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

namespace {

Status Build(const DocumentBatch& batch, AppState& state, tables::PartsIdCounter& parts_ids,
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
  base::Result<std::unique_ptr<BuildOutputs>> outputs = OpenOutputs(*dir, batch, state, services);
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
    ShowTablesNotReplaced(**outputs, services.files, services.messages, committed);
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

// A build that ran out of memory or threads ends like any failed one: the tables of its own are
// removed as the stack unwinds (BuildOutputs' destructor), the older ones stay, and the user is
// told why. Showing it may run out of memory again; the status then says so.
Status ResourcesExhausted(AppState& state, Services& services, const std::string& reason) {
  bool shown = true;
  try {
    if (state.mode == RunMode::kInteractive) {
      services.status.ShowStatus(std::string(build_messages::kFailed));
    }
    ShowError(services.messages, Status::Failed(build_messages::BuildAborted(reason)));
  } catch (...) {
    shown = false;
  }
  return Status::Failed("the build ended: " + reason + (shown ? "" : " (not shown)"));
}

}  // namespace

Status BuildDatabase(const DocumentBatch& batch, AppState& state, tables::PartsIdCounter& parts_ids,
                     Services& services, const BuildControl* control) {
  try {
    return Build(batch, state, parts_ids, services, control);
  } catch (const std::bad_alloc&) {
    return ResourcesExhausted(state, services, "메모리가 모자랍니다");
  } catch (const std::system_error& e) {
    return ResourcesExhausted(state, services, e.what());
  }
}

}  // namespace pipeline
