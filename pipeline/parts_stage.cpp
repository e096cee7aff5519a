#include "pipeline/parts_stage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline/build_messages.h"
#include "pipeline/build_progress.h"
#include "pipeline/compression_pool.h"
#include "pipeline/document_failure.h"
#include "pipeline/document_ids.h"
#include "pipeline/document_list_view.h"
#include "pipeline/document_prefetch.h"
#include "pipeline/task_pool.h"
#include "tables/pieces.h"

namespace pipeline {
namespace {

using base::Status;
using platform::Services;

// The most threads that check and convert UTF-8 documents, the reading thread among them: at
// about 0.7 GB/s each, eight outrun the reading thread, and more only wait on each other.
constexpr std::size_t kConversionThreads = 8;
// The most threads that read documents ahead: a short UTF-8 document is read, checked, converted
// and cut at about 0.5 GB/s on each.
constexpr std::size_t kPrefetchThreads = 6;

// One run of the parts stage. The reading loop runs on the caller's thread and hands the pieces
// to the pool; the pool hands them back, in batch order and on the same thread, to Deliver(),
// which writes their records.
class PartsStage {
 public:
  PartsStage(const DocumentBatch& batch, AppState& state, tables::PartsIdCounter& parts_ids,
             Services& services, BuildResults& results, const BuildControl* control)
      : batch_(batch),
        state_(state),
        parts_ids_(parts_ids),
        services_(services),
        results_(results),
        control_(control),
        stamp_(platform::FormatTimestamp(services.clock.Now())),
        view_(state.mode == RunMode::kInteractive ? state.list_view : nullptr),
        progress_(view_),
        documents_(batch.size()),
        workers_(state.compress && state.compression_threads > 1 ? state.compression_threads : 0),
        tasks_(std::clamp<std::size_t>(state.compression_threads, 1, kConversionThreads) - 1),
        workspace_(tasks_) {}

  Status Run(const std::string& parts_path, const std::string& shown_path);

 private:
  // What the parts table holds of each document so far; its records are numbered from
  // parts_ids.next, which moves on only when the whole document is in.
  struct DocumentState {
    std::int32_t written = 0;
    std::int64_t registered = 0;
    std::uint64_t length = 0;
    bool failed = false;
  };

  void Show(std::string_view text) { services_.status.ShowStatus(std::string(text)); }
  bool Stopped() const { return control_ != nullptr && control_->cancelled(); }
  // The status of a failure of the parts table file itself, which has been shown.
  Status TableFailed() const { return Status::Failed("DOCPARTS.CVD: " + shown_path_); }
  // Shows a failure of the parts table file under the table's name and the user's path.
  void ShowTableError(const Status& s) {
    ShowError(services_.messages,
              s.path() == parts_path_
                  ? s.Of(std::string(tables::kPartsFileName), shown_path_, base::IoStep::kWrite)
                  : s);
  }

  // Reads, cuts and hands in document `i`. Ok to go on with the next document, or the status
  // that ends the stage.
  Status ReadDocument(std::size_t i);
  // After the pieces of document `i`, `pieces` of them, were handed in, or `why` it failed
  // while it was cut: its end mark, or what its failure does.
  Status EndDocument(std::size_t i, std::int32_t pieces, const Status& why);
  // Hands in the pieces of document `i` read whole; `pieces` counts them.
  Status HandInWhole(std::size_t i, const std::shared_ptr<const tables::WholeDocument>& whole,
                     std::int32_t& pieces);
  // Ok when the opened document can be cut; the problem otherwise.
  Status CheckPieceCount(const std::string& path, const platform::ReadableFile& opened,
                         DocumentProblem& problem);
  // Hands in the pieces of document `i`; `pieces` counts them. `why` receives a failure of the
  // document itself; the status returned ends the stage.
  Status CutDocument(std::size_t i, platform::ReadableFile& opened, std::int32_t& pieces,
                     Status& why);
  // The slot for a document's next piece; a stop asked for, or a failure of the pool, instead.
  base::Result<PieceSlot*> SlotForPiece();
  // Hands in `slot`, filled with a piece's bytes, as the next piece of document `i`, of
  // `cut_bytes` cut bytes; `pieces` counts it.
  Status SubmitPiece(PieceSlot& slot, std::size_t i, std::int32_t& pieces, std::size_t cut_bytes);
  // A document that failed before any piece of it was handed in: the stage ends, or it alone
  // fails.
  Status Refuse(std::size_t i, DocumentProblem problem, const Status& why);
  // Ends the stage for an unreadable document: earlier documents' messages first, then this
  // one's.
  Status StopUnreadable(const std::string& path, const Status& why);
  // Marks document `i` failed and shows why, once.
  void FailDocument(std::size_t i, DocumentProblem problem, const Status& why);
  Status EndStage(Status s) {
    builder_->Abandon();
    return s;
  }
  Status Finish();

  // The pool's sink: one piece or end mark, in batch order.
  Status Deliver(PieceSlot& slot);
  Status DeliverPiece(PieceSlot& slot, DocumentState& d);
  void DeliverEnd(std::size_t i, DocumentState& d);

  const DocumentBatch& batch_;
  AppState& state_;
  tables::PartsIdCounter& parts_ids_;
  Services& services_;
  BuildResults& results_;
  const BuildControl* const control_;
  const std::string stamp_;
  std::string parts_path_;
  std::string shown_path_;
  DocumentListView* const view_;  // the window's, in Interactive mode
  BuildProgress progress_;
  std::vector<DocumentState> documents_;
  std::size_t failed_documents_ = 0;
  const std::size_t workers_;
  std::optional<tables::PartsTableBuilder> builder_;
  // Reads the short documents ahead, on threads of their own when the stage has threads.
  std::optional<DocumentPrefetch> prefetch_;
  // Declared after the prefetch, whose documents its slots hold.
  std::optional<CompressionPool> pool_;
  // Checks and converts UTF-8 documents ahead of the cut, with this thread; its threads start
  // with the first document that needs them.
  TaskPool tasks_;
  tables::ConversionWorkspace workspace_;
  tables::ConversionWorkspace* workspace() {
    return state_.compression_threads > 1 ? &workspace_ : nullptr;
  }
  // The threads that read documents ahead: as many as the stage's threads, up to
  // kPrefetchThreads, beside the compression workers, since on few cores the reading, checking
  // and converting of UTF-8 documents take about as long as their compression. With one thread,
  // each document is read whole on this thread as its turn comes.
  std::size_t PrefetchThreads() const {
    const std::size_t threads = state_.compression_threads;
    if (threads <= 1) return 0;
    return std::min(kPrefetchThreads, threads);
  }
  // With ConvertUtf8, the code page that UTF-8 documents are cut, sized and registered in.
  const platform::CodePage* utf8_to() const {
    return state_.convert_utf8 ? &services_.code_page : nullptr;
  }
};

Status PartsStage::Run(const std::string& parts_path, const std::string& shown_path) {
  parts_path_ = parts_path;
  shown_path_ = shown_path.empty() ? parts_path : shown_path;
  results_.assign(batch_.size(), DocumentResult{});
  if (view_ != nullptr) view_->ResetRegisteredSizes();

  base::Result<std::unique_ptr<platform::WritableFile>> created =
      services_.files.Create(parts_path);
  if (!created.ok()) {
    ShowTableError(created.status());
    return TableFailed();
  }
  Show(build_messages::kWritingHeader);
  builder_.emplace(std::move(*created), services_.code_page);
  if (!builder_->status().ok()) {
    ShowTableError(builder_->status());
    return EndStage(TableFailed());
  }
  progress_.Start(batch_, services_.files);
  prefetch_.emplace(batch_, services_.files, utf8_to(), PrefetchThreads());

  pool_.emplace(services_.compressor, state_.compress, workers_,
                [this](PieceSlot& slot) { return Deliver(slot); });
  for (std::size_t i = 0; i < batch_.size(); ++i) {
    if (Stopped()) return EndStage(Status::Failed("빌드를 멈추었습니다"));
    const Status s = ReadDocument(i);
    if (!s.ok()) return EndStage(s);
  }
  const Status drained = pool_->Drain();
  if (!drained.ok()) return EndStage(drained);
  return Finish();
}

Status PartsStage::ReadDocument(std::size_t i) {
  const std::string& path = batch_[i].path;
  Show(build_messages::Processing(path));
  std::int32_t pieces = 0;

  // A short document comes read whole, converted and cut, from the documents read ahead.
  const DocumentPrefetch::WholeDocumentResult whole = prefetch_->Take(i);
  if (!whole.ok()) return Refuse(i, ProblemOfReading(whole.status()), whole.status());
  if (*whole != nullptr) {
    Show(build_messages::kSplitting);
    Status handed = HandInWhole(i, *whole, pieces);
    if (!handed.ok()) return handed;
    return EndDocument(i, pieces, Status::Ok());
  }

  // A UTF-8 document is cut, sized and registered in the code page.
  base::Result<std::unique_ptr<platform::ReadableFile>> opened =
      tables::OpenDocument(services_.files, path, utf8_to(), workspace());
  if (!opened.ok()) return Refuse(i, ProblemOfReading(opened.status()), opened.status());
  DocumentProblem problem = DocumentProblem::kUnreadable;
  const Status refused = CheckPieceCount(path, **opened, problem);
  if (!refused.ok()) return Refuse(i, problem, refused);

  Show(build_messages::kSplitting);
  Status why;
  Status cut = CutDocument(i, **opened, pieces, why);
  if (!cut.ok()) return cut;
  return EndDocument(i, pieces, why);
}

Status PartsStage::EndDocument(std::size_t i, std::int32_t pieces, const Status& why) {
  const std::string& path = batch_[i].path;
  DocumentState& d = documents_[i];
  if (!why.ok()) {
    if (EndsTheStage(ProblemOfReading(why))) {
      d.failed = true;  // what was handed in of it is dropped
      return StopUnreadable(path, why);
    }
    // Refused while it was cut: what was handed in of it is dropped, and the messages of the
    // documents before it come first.
    d.failed = true;
    ++failed_documents_;
    if (!pool_->Drain().ok()) return TableFailed();
    ShowDocumentProblem(services_.messages, path, DocumentProblem::kRefused, why);
  }
  if (d.failed) {
    progress_.DocumentGivenUp(d.length);
    return Status::Ok();
  }
  if (pieces == 0) {
    // Empty: the build cannot go on with a parts table short of this document.
    return StopUnreadable(path, Status::NotFound("문서가 비어 있습니다"));
  }
  Show(build_messages::kWritingPieces);
  base::Result<PieceSlot*> end_mark = pool_->NextSlot();
  if (!end_mark.ok()) return end_mark.status();
  (*end_mark)->document = i;
  (*end_mark)->end_of_document = true;
  return pool_->Submit();
}

Status PartsStage::HandInWhole(std::size_t i,
                               const std::shared_ptr<const tables::WholeDocument>& whole,
                               std::int32_t& pieces) {
  DocumentState& d = documents_[i];
  for (const tables::WholeDocument::Piece& piece : whole->pieces) {
    if (d.failed) break;
    base::Result<PieceSlot*> slot = SlotForPiece();
    if (!slot.ok()) return slot.status();
    (*slot)->whole = whole;
    (*slot)->in_whole = std::span(whole->bytes).subspan(piece.offset, piece.size);
    Status submitted = SubmitPiece(**slot, i, pieces, piece.cut_bytes);
    if (!submitted.ok()) return submitted;
  }
  d.length = std::max(whole->cut_bytes, whole->file_length);
  return Status::Ok();
}

Status PartsStage::CheckPieceCount(const std::string& path, const platform::ReadableFile& opened,
                                   DocumentProblem& problem) {
  // Only a document this long can need too many pieces; it is counted before any is written.
  if (tables::FitsThePieceCount(opened.length())) return Status::Ok();
  const base::Result<std::size_t> count =
      tables::CountPieces(services_.files, path, utf8_to(), workspace());
  if (!count.ok()) {
    problem = ProblemOfReading(count.status());
    return count.status();
  }
  if (*count <= static_cast<std::size_t>(tables::kMaxPieces)) return Status::Ok();
  problem = DocumentProblem::kTooLarge;
  return Status::InvalidInput(std::to_string(opened.length()) + "바이트로, 조각이 " +
                              std::to_string(tables::kMaxPieces) + "개보다 많이 필요합니다");
}

Status PartsStage::CutDocument(std::size_t i, platform::ReadableFile& opened, std::int32_t& pieces,
                               Status& why) {
  tables::PieceReader reader(opened);
  DocumentState& d = documents_[i];
  Status ended;
  while (!d.failed) {
    base::Result<PieceSlot*> slot = SlotForPiece();
    if (!slot.ok()) {
      ended = slot.status();
      break;
    }
    // With workers, the conversion is theirs too; this thread only cuts and copies.
    const base::Result<std::size_t> piece =
        workers_ > 0 ? reader.NextRaw((*slot)->raw) : reader.Next(&(*slot)->converted);
    if (!piece.ok()) {
      why = piece.status();
      break;
    }
    if (*piece == 0) break;
    if (pieces == tables::kMaxPieces) {
      why = Status::InvalidInput("읽는 동안 커져 조각이 " + std::to_string(tables::kMaxPieces) +
                                 "개를 넘었습니다");
      break;
    }
    (*slot)->convert = workers_ > 0;
    ended = SubmitPiece(**slot, i, pieces, *piece);
    if (!ended.ok()) break;
  }
  // The progress counts at least the file's bytes, which a converted document's fall short of.
  if (ended.ok()) d.length = std::max<std::uint64_t>(reader.document_bytes(), opened.length());
  return ended;
}

base::Result<PieceSlot*> PartsStage::SlotForPiece() {
  if (Stopped()) return Status::Failed("빌드를 멈추었습니다");
  return pool_->NextSlot();
}

Status PartsStage::SubmitPiece(PieceSlot& slot, std::size_t i, std::int32_t& pieces,
                               std::size_t cut_bytes) {
  slot.document = i;
  slot.part_id = pieces++;
  slot.cut_bytes = cut_bytes;
  if (state_.compress) Show(build_messages::kCompressing);
  return pool_->Submit();
}

Status PartsStage::Refuse(std::size_t i, DocumentProblem problem, const Status& why) {
  if (EndsTheStage(problem)) return StopUnreadable(batch_[i].path, why);
  // Too large to hold: this document fails, the others are still tried.
  if (!pool_->Drain().ok()) return TableFailed();
  FailDocument(i, problem, why);
  return Status::Ok();
}

Status PartsStage::StopUnreadable(const std::string& path, const Status& why) {
  if (!pool_->Drain().ok()) return TableFailed();
  ShowDocumentProblem(services_.messages, path, DocumentProblem::kUnreadable, why);
  return UnreadableStatus(path, why);
}

void PartsStage::FailDocument(std::size_t i, DocumentProblem problem, const Status& why) {
  DocumentState& d = documents_[i];
  if (d.failed) return;
  d.failed = true;
  ++failed_documents_;
  ShowDocumentProblem(services_.messages, batch_[i].path, problem, why);
}

Status PartsStage::Finish() {
  // A table with a failed document is closed all the same, so that a failing file is still
  // reported; its count is of no interest, as the table is removed.
  if (failed_documents_ == 0) Show(build_messages::kPatchingCount);
  const Status finished = builder_->Finish();
  if (!finished.ok()) {
    ShowTableError(finished);
    return TableFailed();
  }
  if (failed_documents_ > 0) {
    return Status::Failed("문서 " + std::to_string(failed_documents_) + "개를 만들지 못했습니다");
  }
  return Status::Ok();
}

Status PartsStage::Deliver(PieceSlot& slot) {
  DocumentState& d = documents_[slot.document];
  progress_.AtDocument(slot.document);
  if (d.failed) return Status::Ok();  // the rest of a failed document is dropped
  if (slot.end_of_document) {
    DeliverEnd(slot.document, d);
    return Status::Ok();
  }
  return DeliverPiece(slot, d);
}

Status PartsStage::DeliverPiece(PieceSlot& slot, DocumentState& d) {
  const std::size_t i = slot.document;
  std::span<const std::uint8_t> data = slot.bytes();
  // Without compression a piece registers its cut bytes, not those with CR line ends.
  auto size = static_cast<std::int64_t>(slot.cut_bytes);
  if (state_.compress) {
    if (!slot.compressed_length.ok()) {
      FailDocument(i, DocumentProblem::kCompressorFailed,
                   Status::ToolFailed(slot.compressed_length.status().message()));
      return Status::Ok();
    }
    data = slot.compressed;
    size = *slot.compressed_length;
  }
  builder_->Add({parts_ids_.next + d.written, DocumentId(stamp_, i), slot.part_id, data});
  if (!builder_->status().ok()) {
    ShowTableError(builder_->status());
    return TableFailed();
  }
  ++d.written;
  d.registered += size;
  progress_.PieceWritten(slot.cut_bytes);
  return Status::Ok();
}

void PartsStage::DeliverEnd(std::size_t i, DocumentState& d) {
  if (d.registered > std::numeric_limits<std::int32_t>::max()) {
    FailDocument(i, DocumentProblem::kTooLarge,
                 Status::InvalidInput("등록할 크기 " + std::to_string(d.registered) +
                                      "바이트가 32비트에 담기지 않습니다"));
    return;
  }
  const auto registered_size = static_cast<std::int32_t>(d.registered);
  results_[i] = {DocumentId(stamp_, i), d.written, registered_size};
  if (view_ != nullptr) view_->ShowRegisteredSize(i, registered_size);
  parts_ids_.next += d.written;
  progress_.DocumentWritten(d.length);
}

}  // namespace

Status BuildPartsTable(const DocumentBatch& batch, const std::string& parts_path, AppState& state,
                       tables::PartsIdCounter& parts_ids, Services& services, BuildResults& results,
                       const BuildControl* control, const std::string& shown_path) {
  PartsStage stage(batch, state, parts_ids, services, results, control);
  return stage.Run(parts_path, shown_path);
}

}  // namespace pipeline
