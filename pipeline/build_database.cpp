#include "pipeline/build_database.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pipeline/hand_off.h"
#include "pipeline/totals.h"
#include "tables/document_set_table.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"
#include "tables/pieces.h"
#include "tables/table_writer.h"

namespace pipeline {
namespace {

using platform::MessageIcon;
using platform::Services;
using platform::Status;

constexpr std::string_view kMakingDocParts = "DOCPARTS.CVD를 만듭니다..";
constexpr std::string_view kWritingHeader = "CVD 파일 헤더를 작성합니다..";
constexpr std::string_view kProcessingSuffix = " 파일을 처리 중입니다..";
constexpr std::string_view kSplitting = "조각 문서로 나누고 있습니다..";
constexpr std::string_view kCompressing = "조각 문서를 압축하고 있습니다..";
constexpr std::string_view kWritingPieces = "조각 문서를 CVD 파일에 기록하고 있습니다..";
constexpr std::string_view kDeletingPieces = "사용된 조각 문서 파일들을 삭제하고 있습니다..";
constexpr std::string_view kPatchingCount = "전체 레코드의 수를 기록합니다..";
constexpr std::string_view kMakingDocs = "DOCS.CVD를 만듭니다..";
constexpr std::string_view kMakingDocSet = "DOCSET.CVD를 만듭니다..";
constexpr std::string_view kPreparingAutoSync = "오토싱크를 준비합니다..";
constexpr std::string_view kDone = "완료..";
constexpr std::string_view kFailedText = "실패..";

constexpr std::string_view kCompressFailed = "압축 실패";
constexpr std::string_view kUnreadableSuffix = "을(를) 읽지 못했습니다.";
constexpr std::string_view kDocumentFailedSuffix = " 문서 생성 실패";

void ShowError(Services& services, const Status& status) {
  services.messages.Show(status.message(), platform::kErrorTitle, MessageIcon::kStop);
}

// What the user learns of a document whose pieces failed, before its own failure message: the
// compression failure, or the file problem; a document too large for the format (too many pieces,
// a size to register beyond 32 bits) gets no message of its own.
void ShowSplitFailure(Services& services, const Status& status) {
  switch (status.code()) {
    case platform::StatusCode::kToolFailed:
      services.messages.Show(std::string(kCompressFailed), platform::kErrorTitle,
                             MessageIcon::kStop);
      return;
    case platform::StatusCode::kInvalidInput:
      return;
    default:
      ShowError(services, status);
  }
}

// Deletes the piece files (and their compression outputs) that a failed document may have left.
void DeleteLeftoverPieces(const tables::Bytes& buffer, std::int32_t length,
                          const std::string& prefix, platform::FileSystem& files) {
  const std::size_t count = tables::CutDocument(buffer, length).size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string piece = tables::PiecePath(prefix, i);
    for (const std::string& path : {piece, tables::CompressedPiecePath(piece)}) {
      if (files.IsFile(path)) (void)files.Delete(path);
    }
  }
}

void DeleteIfFile(platform::FileSystem& files, const std::string& path) {
  if (!path.empty() && files.IsFile(path)) (void)files.Delete(path);
}

// Step 1 of a build: where the table files go, ending in "/".
platform::Result<std::string> OutputDirectory(const AppState& state, platform::FileSystem& files) {
  if (state.Mode == RunMode::Interactive) return GetTempDirectory(files);
  platform::Result<std::string> current = files.CurrentDirectory();
  if (!current.ok()) return current.status();
  std::string dir = std::move(current).value();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string DocumentIndexText(std::size_t index) {
  std::string text = std::to_string(index);
  if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
  return text;
}

platform::Result<std::string> GetTempDirectory(platform::FileSystem& files) {
  platform::Result<std::string> dir = files.TempDirectory();
  if (!dir.ok()) return dir.status();
  std::string text = std::move(dir).value();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

void DeleteBuildOutputs(const AppState& state, platform::FileSystem& files) {
  DeleteIfFile(files, state.DocPartsPath);
  DeleteIfFile(files, state.DocsPath);
  DeleteIfFile(files, state.DocSetPath);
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

  platform::Result<std::unique_ptr<platform::WritableFile>> created =
      services.files.Create(parts_path);
  if (!created.ok()) {
    ShowError(services, created.status());
    return Status::Failed("cannot create " + parts_path);
  }
  platform::WritableFile& file = **created;

  services.status.ShowStatus(std::string(kWritingHeader));
  Status written = tables::WritePartsTableHeader(file, services.code_page);
  if (!written.ok()) {
    ShowError(services, written);
    (void)file.Close();
    return Status::Failed("cannot write " + parts_path);
  }

  const tables::PieceServices piece_services{
      services.files, services.compressor,
      [&services] { services.status.ShowStatus(std::string(kCompressing)); }};
  DocumentListView* progress = state.Mode == RunMode::Interactive
                                   ? state.list_view
                                   : static_cast<DocumentListView*>(nullptr);
  std::uint64_t source_total = 0;
  std::uint64_t source_done = 0;
  if (progress != nullptr) {
    for (const std::string& path : paths) {
      const platform::Result<std::uint64_t> length = services.files.Length(path);
      if (length.ok()) source_total += *length;
    }
    progress->ShowProgress(0, source_total);
  }

  std::int32_t parts_total = 0;
  std::size_t failed_documents = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (control != nullptr && control->cancelled()) {
      (void)file.Close();
      return Status::Failed("the build was stopped");
    }
    const std::string& path = paths[i];
    services.status.ShowStatus(path + std::string(kProcessingSuffix));

    tables::Bytes buffer;
    platform::Result<std::int32_t> read = tables::ReadDocument(services.files, path, buffer);
    if (read.ok() && *read == 0) {
      // Missing or empty: the build cannot go on with a parts table short of this document.
      services.messages.Show(path + std::string(kUnreadableSuffix), platform::kApplicationTitle,
                             MessageIcon::kStop);
      (void)file.Close();
      return Status::Failed(path + ": cannot be read");
    }
    if (!read.ok()) {
      if (read.status().code() == platform::StatusCode::kIoError) {
        services.messages.Show(path + std::string(kUnreadableSuffix), platform::kApplicationTitle,
                               MessageIcon::kStop);
        (void)file.Close();
        return Status::Failed(read.status().message());
      }
      // Too large to hold: this document fails, the others are still tried.
      ShowError(services, read.status());
      services.messages.Show(path + std::string(kDocumentFailedSuffix), platform::kErrorTitle,
                             MessageIcon::kStop);
      ++failed_documents;
      continue;
    }
    const std::int32_t length = *read;
    source_done += static_cast<std::uint64_t>(length);

    std::int32_t registered_size = 0;
    std::vector<std::string> pieces;
    services.status.ShowStatus(std::string(kSplitting));
    platform::Result<std::int16_t> split = tables::SplitDocument(
        buffer, length, parts_path, state.Compress, piece_services, pieces, registered_size);
    if (!split.ok()) {
      ShowSplitFailure(services, split.status());
      services.messages.Show(path + std::string(kDocumentFailedSuffix), platform::kErrorTitle,
                             MessageIcon::kStop);
      DeleteLeftoverPieces(buffer, length, parts_path, services.files);
      ++failed_documents;
      continue;
    }
    const std::int16_t count = *split;

    results.RegisteredSizes[i] = registered_size;
    if (state.Mode == RunMode::Interactive && state.list_view != nullptr) {
      state.list_view->SetRegisteredSizeCell(i, std::to_string(registered_size));
    }
    // The total is shown only; a sum beyond 32 bits keeps the last total that fitted.
    (void)AddRegisteredSize(state, registered_size);
    results.PartCounts[i] = count;
    results.DocIds[i] = stamp + DocumentIndexText(i);
    parts_total += count;

    services.status.ShowStatus(std::string(kWritingPieces));
    written = tables::WritePartRecords(file, pieces, results.DocIds[i], parts_ids, services.files,
                                       services.code_page);
    if (!written.ok()) {
      ShowError(services, written);
      (void)tables::DeletePieceFiles(services.files, pieces);
      (void)file.Close();
      return Status::Failed("cannot write " + parts_path);
    }
    services.status.ShowStatus(std::string(kDeletingPieces));
    const Status deleted = tables::DeletePieceFiles(services.files, pieces);
    if (!deleted.ok()) {
      ShowError(services, deleted);
      (void)file.Close();
      return Status::Failed("cannot delete the pieces of " + path);
    }
    if (progress != nullptr) progress->ShowProgress(source_done, source_total);
  }

  const Status closed = file.Close();
  if (!closed.ok()) {
    ShowError(services, closed);
    return Status::Failed("cannot write " + parts_path);
  }
  if (failed_documents > 0) {
    return Status::Failed(std::to_string(failed_documents) + " document(s) failed");
  }

  services.status.ShowStatus(std::string(kPatchingCount));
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
  platform::StatusLine& status_line = state.Mode == RunMode::Interactive
                                          ? services.status
                                          : static_cast<platform::StatusLine&>(silent);
  Services build_services{services.files,    services.code_page, services.compressor,
                          services.messages, status_line,        services.clock,
                          services.launcher, services.registry,  services.settings};
  platform::FileSystem& files = services.files;
  auto show = [&](std::string_view text) { status_line.ShowStatus(std::string(text)); };

  platform::Result<std::string> dir = OutputDirectory(state, files);
  if (!dir.ok()) {
    ShowError(services, dir.status());
    show(kFailedText);
    return Status::Failed("no output directory");
  }
  state.DocPartsPath = *dir + std::string(tables::kPartsFileName);
  state.DocsPath = *dir + std::string(tables::kDocumentsFileName);
  state.DocSetPath = *dir + std::string(tables::kDocumentSetFileName);

  // Ends a build that could not make every table: nothing half-made is left behind.
  auto fail = [&](std::string message) {
    DeleteBuildOutputs(state, files);
    show(kFailedText);
    return Status::Failed(std::move(message));
  };

  for (const std::string* path : {&state.DocPartsPath, &state.DocsPath, &state.DocSetPath}) {
    if (!files.IsFile(*path)) continue;
    const Status deleted = files.Delete(*path);
    if (!deleted.ok()) {
      ShowError(services, deleted);
      show(kFailedText);
      return Status::Failed("cannot delete " + *path);
    }
  }

  show(kMakingDocParts);
  BuildResults results;
  Status built = BuildPartsTable(batch.paths, state.DocPartsPath, state, parts_ids, build_services,
                                 results, control);
  if (!built.ok()) return fail(built.message());
  if (control != nullptr && control->cancelled()) return fail("the build was stopped");

  show(kMakingDocs);
  const tables::DocumentSet doc_set{state.DocSetActive, state.DocSetId, state.DocSetName,
                                    state.DocSetDesc};
  built = tables::WriteDocumentsTable(batch.titles, batch.descriptions, results.PartCounts,
                                      state.DocsPath, results.DocIds, results.RegisteredSizes,
                                      state.Compress, doc_set, files, services.code_page);
  if (!built.ok()) {
    ShowError(services, built);
    return fail(built.message());
  }

  std::vector<std::string> written{state.DocPartsPath, state.DocsPath};
  if (state.DocSetActive) {
    show(kMakingDocSet);
    built = tables::WriteDocumentSetTable(batch.titles, state.DocSetPath, results.DocIds,
                                          state.DocSetId, files, services.code_page);
    if (!built.ok()) {
      ShowError(services, built);
      return fail(built.message());
    }
    written.push_back(state.DocSetPath);
  }

  if (state.Mode == RunMode::Interactive) {
    show(kPreparingAutoSync);
    if (!HandOff(written, services)) {
      show(kFailedText);
      return Status::Failed("the install command could not be started");
    }
  }
  show(kDone);
  return Status::Ok();
}

}  // namespace pipeline
