/*
 * Sums the lengths of finished documents and the cut bytes of the current one, and passes the view
 * a value that only grows. Start() comes first, because Report() caps every value at the total
 * measured there.
 */
#include "pipeline/build_progress.h"

#include <algorithm>

#include "base/status.h"

namespace pipeline {

void BuildProgress::Start(const DocumentBatch& batch, platform::FileSystem& files) {
  if (view_ == nullptr) return;
  for (const BatchDocument& document : batch) {
    const base::Result<std::uint64_t> length = files.Length(document.path);
    if (length.ok()) source_total_ += *length;
  }
  view_->ShowProgress(0, source_total_);
}

void BuildProgress::AtDocument(std::size_t document) {
  if (document == current_document_) return;
  current_document_ = document;
  current_bytes_ = 0;
}

void BuildProgress::PieceWritten(std::uint64_t cut_bytes) {
  current_bytes_ += cut_bytes;
  Report();
}

void BuildProgress::DocumentWritten(std::uint64_t length) {
  source_done_ += length;
  current_bytes_ = 0;
  Report();
}

void BuildProgress::Report() {
  if (view_ == nullptr) return;
  const std::uint64_t done = std::min(source_done_ + current_bytes_, source_total_);
  if (done <= shown_) return;
  // With a total of 100000 the step is 500: 499 more bytes stay unshown, 500 are shown. Reaching
  // the total skips this test.
  if (done < source_total_ && done - shown_ < source_total_ / 200) return;
  shown_ = done;
  view_->ShowProgress(done, source_total_);
}

}  // namespace pipeline
