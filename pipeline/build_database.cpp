#include "pipeline/build_database.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/escape_text.h"
#include "pipeline/compression_pool.h"
#include "pipeline/hand_off.h"
#include "pipeline/totals.h"
#include "tables/document_set_table.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"
#include "tables/pieces.h"
#include "tables/table_writer.h"

namespace pipeline {
namespace {

using base::Status;
using platform::MessageIcon;
using platform::Services;

constexpr std::string_view kMakingDocParts = "DOCPARTS.CVD를 만듭니다..";
constexpr std::string_view kWritingHeader = "CVD 파일 헤더를 작성합니다..";
constexpr std::string_view kProcessingSuffix = " 파일을 처리 중입니다..";
constexpr std::string_view kSplitting = "조각 문서로 나누고 있습니다..";
constexpr std::string_view kCompressing = "조각 문서를 압축하고 있습니다..";
constexpr std::string_view kWritingPieces = "조각 문서를 CVD 파일에 기록하고 있습니다..";
constexpr std::string_view kPatchingCount = "전체 레코드의 수를 기록합니다..";
constexpr std::string_view kMakingDocs = "DOCS.CVD를 만듭니다..";
constexpr std::string_view kMakingDocSet = "DOCSET.CVD를 만듭니다..";
constexpr std::string_view kPreparingAutoSync = "오토싱크를 준비합니다..";
constexpr std::string_view kDone = "완료..";
constexpr std::string_view kFailedText = "실패..";

constexpr std::string_view kCompressFailed = "압축 실패";
constexpr std::string_view kCompressorFailed = ": 압축기가 조각 문서를 압축하지 못했습니다 (";
constexpr std::string_view kUnreadableSuffix = "을(를) 읽지 못했습니다.";
constexpr std::string_view kDocumentFailedSuffix = " 문서 생성 실패";
constexpr std::string_view kFolderInUseSuffix = " 폴더에서 다른 Marvok 빌드가 진행 중입니다.";

void ShowError(Services& services, const Status& status) {
  services.messages.Show(status.message(), platform::kErrorTitle, MessageIcon::kStop);
}

// What the user learns of a document whose pieces failed, before its own failure message: the
// compression failure, or the file problem; a document too large for the format (too many pieces,
// a size to register beyond 32 bits) gets no message of its own.
void ShowSplitFailure(Services& services, const Status& status) {
  switch (status.code()) {
    case base::StatusCode::kToolFailed:
      // The pieces are in memory: the failure is the compressor's own, never the disk's.
      services.messages.Show(std::string(kCompressFailed) + std::string(kCompressorFailed) +
                                 base::MessageText(status.message()) + ").",
                             platform::kErrorTitle, MessageIcon::kStop);
      return;
    case base::StatusCode::kInvalidInput:
      return;
    default:
      ShowError(services, status);
  }
}

void DeleteIfFile(platform::FileSystem& files, const std::string& path) {
  if (!path.empty() && files.IsFile(path)) (void)files.Delete(path);
}

// Where a table is written until all of them are complete: ".DOCPARTS.CVD.marvok-tmp" and so on.
std::string TemporaryPath(const platform::FileSystem& files, const std::string& dir,
                          std::string_view table) {
  // Appended one by one: g++ 12 at -O3 warns falsely about "." + std::string (GCC bug 105329).
  std::string name = ".";
  name += table;
  name += ".marvok-tmp";
  return files.JoinPath(dir, name);
}

// Step 1 of a build: where the table files go, ending in the system's separator.
base::Result<std::string> OutputDirectory(const AppState& state, platform::FileSystem& files) {
  if (state.mode == RunMode::kInteractive) return GetTempDirectory(files);
  base::Result<std::string> current = files.CurrentDirectory();
  if (!current.ok()) return current.status();
  return files.JoinPath(*current, "");
}

}  // namespace

std::string DocumentIndexText(std::size_t index) {
  std::string text = std::to_string(index);
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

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

Status BuildPartsTable(const std::vector<std::string>& paths, const std::string& parts_path,
                       AppState& state, tables::PartsIdCounter& parts_ids, Services& services,
                       BuildResults& results, const BuildControl* control) {
  const std::size_t n = paths.size();
  results.DocIds.assign(n, std::string());
  results.PartCounts.assign(n, 0);
  results.RegisteredSizes.assign(n, 0);
  ResetRegisteredTotal(state);

  const std::string stamp = platform::FormatTimestamp(services.clock.Now());
  auto show = [&services](std::string_view text) { services.status.ShowStatus(std::string(text)); };
  auto stopped = [control] { return control != nullptr && control->cancelled(); };

  base::Result<std::unique_ptr<platform::WritableFile>> created = services.files.Create(parts_path);
  if (!created.ok()) {
    ShowError(services, created.status());
    return Status::Failed("cannot create " + parts_path);
  }
  platform::WritableFile& file = **created;

  show(kWritingHeader);
  Status written = tables::WritePartsTableHeader(file);
  if (!written.ok()) {
    ShowError(services, written);
    (void)file.Close();
    return Status::Failed("cannot write " + parts_path);
  }

  DocumentListView* progress = state.mode == RunMode::kInteractive
                                   ? state.list_view
                                   : static_cast<DocumentListView*>(nullptr);
  std::uint64_t source_total = 0;
  std::uint64_t source_done = 0;  // of the documents done or given up
  // Source bytes of the pieces written so far of the document whose pieces are being written.
  std::size_t current_document = n;
  std::uint64_t current_bytes = 0;
  std::uint64_t progress_shown = 0;
  // Shows the progress as it grows, at most about 200 times a build, and always when all is done.
  auto report_progress = [&] {
    if (progress == nullptr) return;
    const std::uint64_t done = std::min(source_done + current_bytes, source_total);
    if (done <= progress_shown) return;
    if (done < source_total && done - progress_shown < source_total / 200) return;
    progress_shown = done;
    progress->ShowProgress(done, source_total);
  };
  if (progress != nullptr) {
    for (const std::string& path : paths) {
      const base::Result<std::uint64_t> length = services.files.Length(path);
      if (length.ok()) source_total += *length;
    }
    progress->ShowProgress(0, source_total);
  }

  // What the parts table holds of each document so far; its records are numbered from
  // parts_ids.next, which moves on only when the whole document is in.
  struct DocumentState {
    std::int32_t written = 0;
    std::int64_t registered = 0;
    std::uint64_t length = 0;
    bool failed = false;
  };
  std::vector<DocumentState> documents(n);
  std::int32_t parts_total = 0;
  std::size_t failed_documents = 0;
  auto fail_document = [&](std::size_t i, const Status& why) {
    DocumentState& d = documents[i];
    if (d.failed) return;
    d.failed = true;
    ++failed_documents;
    ShowSplitFailure(services, why);
    services.messages.Show(paths[i] + std::string(kDocumentFailedSuffix), platform::kErrorTitle,
                           MessageIcon::kStop);
  };

  // Runs on this thread, piece by piece in batch order.
  auto deliver = [&](PieceSlot& slot) -> Status {
    const std::size_t i = slot.document;
    DocumentState& d = documents[i];
    if (i != current_document) {
      current_document = i;
      current_bytes = 0;
    }
    if (d.failed) return Status::Ok();  // the rest of a failed document is dropped
    if (slot.end_of_document) {
      if (d.registered > std::numeric_limits<std::int32_t>::max()) {
        fail_document(i,
                      Status::InvalidInput(paths[i] + " registers " + std::to_string(d.registered) +
                                           " bytes, more than 32 bits hold"));
        return Status::Ok();
      }
      const auto registered_size = static_cast<std::int32_t>(d.registered);
      results.RegisteredSizes[i] = registered_size;
      if (progress != nullptr) progress->SetRegisteredSizeCell(i, std::to_string(registered_size));
      // The total is shown only; a sum beyond 32 bits keeps the last total that fitted.
      (void)AddRegisteredSize(state, registered_size);
      results.PartCounts[i] = d.written;
      results.DocIds[i] = stamp + DocumentIndexText(i);
      parts_total += d.written;
      parts_ids.next += d.written;
      source_done += d.length;
      current_bytes = 0;
      report_progress();
      return Status::Ok();
    }
    std::span<const std::uint8_t> data = slot.converted;
    // Without compression a piece counts its source bytes, not the converted ones.
    auto size = static_cast<std::int64_t>(slot.source_bytes);
    if (state.compress) {
      if (!slot.compressed_length.ok()) {
        fail_document(i, Status::ToolFailed(slot.compressed_length.status().message()));
        return Status::Ok();
      }
      data = slot.compressed;
      size = *slot.compressed_length;
    }
    const Status s =
        tables::WritePartRecord(file, parts_ids.next + d.written, stamp + DocumentIndexText(i),
                                slot.part_id, data, services.code_page);
    if (!s.ok()) {
      ShowError(services, s);
      return Status::Failed("cannot write " + parts_path);
    }
    ++d.written;
    d.registered += size;
    current_bytes += slot.source_bytes;
    report_progress();
    return Status::Ok();
  };

  const std::size_t workers =
      state.compress && state.compression_threads > 1 ? state.compression_threads : 0;
  CompressionPool pool(services.compressor, state.compress, workers, deliver);
  // Ends the stage at once: earlier documents' messages first, then this one's.
  auto stop_unreadable = [&](const std::string& path, const Status& why) {
    if (!pool.Drain().ok()) return Status::Failed("cannot write " + parts_path);
    // The reason on a line of its own: the system's, or what is wrong with the document.
    services.messages.Show(
        path + std::string(kUnreadableSuffix) + "\r\n" + base::MessageText(why.message()),
        platform::kApplicationTitle, MessageIcon::kStop);
    return Status::Failed(path + ": cannot be read: " + why.message());
  };
  auto end_stage = [&file](Status s) {
    (void)file.Close();
    return s;
  };

  for (std::size_t i = 0; i < n; ++i) {
    if (stopped()) return end_stage(Status::Failed("the build was stopped"));
    const std::string& path = paths[i];
    show(path + std::string(kProcessingSuffix));

    // A UTF-8 document is cut, sized and registered in the code page.
    const platform::CodePage* utf8_to = state.convert_utf8 ? &services.code_page : nullptr;
    base::Result<std::unique_ptr<platform::ReadableFile>> opened =
        tables::OpenDocument(services.files, path, utf8_to);
    Status refused = opened.ok() ? Status::Ok() : opened.status();
    bool too_many_pieces = false;
    if (refused.ok() && !tables::FitsThePieceCount((*opened)->length())) {
      // Only a document this long can need too many pieces; it is counted before any is written.
      const base::Result<std::size_t> count = tables::CountPieces(services.files, path, utf8_to);
      if (!count.ok()) {
        refused = count.status();
      } else if (*count > static_cast<std::size_t>(tables::kMaxPieces)) {
        too_many_pieces = true;
        refused = Status::InvalidInput("a document of " + std::to_string((*opened)->length()) +
                                       " bytes needs more than " +
                                       std::to_string(tables::kMaxPieces) + " pieces");
      }
    }
    if (!refused.ok()) {
      if (refused.code() != base::StatusCode::kInvalidInput) {
        return end_stage(stop_unreadable(path, refused));
      }
      // Too large to hold: this document fails, the others are still tried.
      if (!pool.Drain().ok()) return end_stage(Status::Failed("cannot write " + parts_path));
      if (!too_many_pieces) ShowError(services, refused);
      fail_document(i, refused);
      continue;
    }

    show(kSplitting);
    tables::PieceReader reader(**opened, path);
    DocumentState& d = documents[i];
    std::int32_t part_id = 0;
    Status piece_status;
    while (!d.failed) {
      if (stopped()) return end_stage(Status::Failed("the build was stopped"));
      base::Result<PieceSlot*> slot = pool.NextSlot();
      if (!slot.ok()) return end_stage(slot.status());
      // With workers, the conversion is theirs too; this thread only cuts and copies.
      const base::Result<std::size_t> piece =
          workers > 0 ? reader.NextRaw((*slot)->raw) : reader.Next(&(*slot)->converted);
      if (!piece.ok()) {
        piece_status = piece.status();
        break;
      }
      if (*piece == 0) break;
      if (part_id == tables::kMaxPieces) {
        piece_status = Status::InvalidInput(path + " grew beyond " +
                                            std::to_string(tables::kMaxPieces) + " pieces");
        break;
      }
      (*slot)->document = i;
      (*slot)->convert = workers > 0;
      (*slot)->part_id = part_id++;
      (*slot)->source_bytes = *piece;
      if (state.compress) show(kCompressing);
      const Status submitted = pool.Submit();
      if (!submitted.ok()) return end_stage(submitted);
    }
    // The progress counts at least the file's bytes, which a converted document's fall short of.
    d.length = std::max<std::uint64_t>(reader.document_bytes(), (*opened)->length());
    if (!piece_status.ok()) {
      if (piece_status.code() != base::StatusCode::kInvalidInput) {
        d.failed = true;  // what was handed in of it is dropped
        return end_stage(stop_unreadable(path, piece_status));
      }
      d.failed = true;
      ++failed_documents;
      if (!pool.Drain().ok()) return end_stage(Status::Failed("cannot write " + parts_path));
      ShowError(services, piece_status);
      services.messages.Show(path + std::string(kDocumentFailedSuffix), platform::kErrorTitle,
                             MessageIcon::kStop);
    }
    if (d.failed) {
      source_done += d.length;
      continue;
    }
    if (part_id == 0) {
      // Empty: the build cannot go on with a parts table short of this document.
      return end_stage(stop_unreadable(path, Status::NotFound("the document is empty")));
    }
    show(kWritingPieces);
    base::Result<PieceSlot*> end_mark = pool.NextSlot();
    if (!end_mark.ok()) return end_stage(end_mark.status());
    (*end_mark)->document = i;
    (*end_mark)->end_of_document = true;
    const Status submitted = pool.Submit();
    if (!submitted.ok()) return end_stage(submitted);
  }
  const Status drained = pool.Drain();
  if (!drained.ok()) return end_stage(drained);

  const Status closed = file.Close();
  if (!closed.ok()) {
    ShowError(services, closed);
    return Status::Failed("cannot write " + parts_path);
  }
  if (failed_documents > 0) {
    return Status::Failed(std::to_string(failed_documents) + " document(s) failed");
  }

  show(kPatchingCount);
  const Status patched = tables::PatchRecordCount(services.files, parts_path, parts_total);
  if (!patched.ok()) {
    ShowError(services, patched);
    return Status::Failed("cannot patch " + parts_path);
  }
  return Status::Ok();
}

Status BuildDatabase(const DocumentBatch& batch, AppState& state, tables::PartsIdCounter& parts_ids,
                     Services& services, const BuildControl* control) {
  platform::SilentStatusLine silent;
  platform::StatusLine& status_line = state.mode == RunMode::kInteractive
                                          ? services.status
                                          : static_cast<platform::StatusLine&>(silent);
  Services build_services{services.files,          services.code_page, services.compressor,
                          services.messages,       status_line,        services.clock,
                          services.launcher,       services.registry,  services.settings,
                          services.install_command};
  platform::FileSystem& files = services.files;
  auto show = [&](std::string_view text) { status_line.ShowStatus(std::string(text)); };

  base::Result<std::string> dir = OutputDirectory(state, files);
  if (!dir.ok()) {
    ShowError(services, dir.status());
    show(kFailedText);
    return Status::Failed("no output directory");
  }
  // One build per folder: a second one stops here and touches nothing.
  base::Result<std::unique_ptr<platform::DirectoryLock>> lock = files.LockDirectory(*dir);
  if (!lock.ok()) {
    std::string folder = *dir;
    if (folder.size() > 1) folder.pop_back();  // "/work/out", not "/work/out/"
    ShowError(services, lock.status().code() == base::StatusCode::kFailed
                            ? Status::Failed(folder + std::string(kFolderInUseSuffix))
                            : lock.status());
    show(kFailedText);
    return Status::Failed("the folder " + *dir + " is in use by another build");
  }
  state.doc_parts_path = files.JoinPath(*dir, std::string(tables::kPartsFileName));
  state.docs_path = files.JoinPath(*dir, std::string(tables::kDocumentsFileName));
  state.doc_set_path = files.JoinPath(*dir, std::string(tables::kDocumentSetFileName));
  const std::vector<std::string> finals{state.doc_parts_path, state.docs_path, state.doc_set_path};
  const std::vector<std::string> temps{TemporaryPath(files, *dir, tables::kPartsFileName),
                                       TemporaryPath(files, *dir, tables::kDocumentsFileName),
                                       TemporaryPath(files, *dir, tables::kDocumentSetFileName)};
  auto unmark = [&files, &finals, &temps] {
    for (const std::string& path : temps) files.RemoveOnSignal(path, false);
    for (const std::string& path : finals) files.RemoveOnSignal(path, false);
  };

  // Ends a build that could not make every table: nothing half-made is left behind, under the
  // tables' names or the temporary ones.
  auto fail = [&](std::string message) {
    for (const std::string& path : temps) DeleteIfFile(files, path);
    DeleteBuildOutputs(state, files);
    unmark();
    show(kFailedText);
    return Status::Failed(std::move(message));
  };

  // What an earlier build that was killed left behind: files of exactly these names only.
  for (const std::string& path : temps) {
    if (!files.Exists(path)) continue;
    const Status deleted = files.Delete(path);
    if (!deleted.ok()) {
      ShowError(services, deleted);
      show(kFailedText);
      return Status::Failed("cannot delete " + path);
    }
  }
  for (const std::string& path : finals) {
    if (!files.IsFile(path)) continue;
    const Status deleted = files.Delete(path);
    if (!deleted.ok()) {
      ShowError(services, deleted);
      show(kFailedText);
      return Status::Failed("cannot delete " + path);
    }
  }
  for (const std::string& path : temps) files.RemoveOnSignal(path, true);

  show(kMakingDocParts);
  BuildResults results;
  Status built =
      BuildPartsTable(batch.paths, temps[0], state, parts_ids, build_services, results, control);
  if (!built.ok()) return fail(built.message());
  if (control != nullptr && control->cancelled()) return fail("the build was stopped");

  show(kMakingDocs);
  const tables::DocumentSet doc_set{state.doc_set_active, state.doc_set_id, state.doc_set_name,
                                    state.doc_set_desc};
  built = tables::WriteDocumentsTable(batch.titles, batch.descriptions, results.PartCounts,
                                      temps[1], results.DocIds, results.RegisteredSizes,
                                      state.compress, doc_set, files, services.code_page);
  if (!built.ok()) {
    ShowError(services, built);
    return fail(built.message());
  }

  std::size_t tables_made = 2;
  if (state.doc_set_active) {
    show(kMakingDocSet);
    built = tables::WriteDocumentSetTable(batch.titles, temps[2], results.DocIds, state.doc_set_id,
                                          files, services.code_page);
    if (!built.ok()) {
      ShowError(services, built);
      return fail(built.message());
    }
    tables_made = 3;
  }

  // Every table is complete: only now do they take their names. A failure (or a signal) half-way
  // takes the renamed ones away again.
  for (std::size_t t = 0; t < tables_made; ++t) files.RemoveOnSignal(finals[t], true);
  std::vector<std::string> written;
  for (std::size_t t = 0; t < tables_made; ++t) {
    const Status renamed = files.Rename(temps[t], finals[t]);
    if (!renamed.ok()) {
      ShowError(services, renamed);
      return fail(renamed.message());
    }
    written.push_back(finals[t]);
  }
  unmark();
  lock->reset();

  if (state.mode == RunMode::kInteractive) {
    show(kPreparingAutoSync);
    if (!HandOff(written, state, services)) {
      show(kFailedText);
      return Status::Failed("the install command could not be started");
    }
  }
  show(kDone);
  return Status::Ok();
}

}  // namespace pipeline
