#pragma once

// How far the parts stage has come, in the documents' source bytes (tables/pieces.h), shown on the
// window's list in Interactive mode: as it grows, at most about 200 times a build, and always
// when all is done. While a document's pieces are written its cut bytes count, which for a
// converted document can fall short of its source bytes; its whole length counts once it is done.

#include <cstddef>
#include <cstdint>

#include "pipeline/document_batch.h"
#include "pipeline/document_list_view.h"
#include "platform/file_system.h"

namespace pipeline {

class BuildProgress {
 public:
  // `view` null: nothing is shown, and nothing measured.
  explicit BuildProgress(DocumentListView* view) : view_(view) {}

  // Measures the batch's documents and shows 0 of their total.
  void Start(const DocumentBatch& batch, platform::FileSystem& files);
  // The piece handed back belongs to document `document`: what was counted of another one's
  // pieces is forgotten.
  void AtDocument(std::size_t document);
  // A piece of the current document was written: `cut_bytes` more of it are done.
  void PieceWritten(std::uint64_t cut_bytes);
  // All of a document is in: its `length` counts as done.
  void DocumentWritten(std::uint64_t length);
  // A document was given up after it was read: its `length` counts as done, shown with the next
  // step.
  void DocumentGivenUp(std::uint64_t length) { source_done_ += length; }

 private:
  void Report();

  DocumentListView* const view_;
  std::uint64_t source_total_ = 0;
  std::uint64_t source_done_ = 0;  // of the documents done or given up
  // Cut bytes of the pieces written so far of the document whose pieces are being written.
  std::size_t current_document_ = static_cast<std::size_t>(-1);
  std::uint64_t current_bytes_ = 0;
  std::uint64_t shown_ = 0;
};

}  // namespace pipeline
