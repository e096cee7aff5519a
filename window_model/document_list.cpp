/*
 * Holds the rows of the document list and keeps the caller's SizeTotals in step with them: Add
 * counts a file's length before it appends the row, and Remove subtracts the size it reads back
 * from the row's text. The setters and Reorder leave the totals alone. Batch turns the rows, in
 * their current order, into the pipeline's input.
 */
#include "window_model/document_list.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "window_model/document_list_rules.h"

namespace window_model {

using base::Status;

const std::string& DocumentRow::Cell(int column) const {
  switch (column) {
    case kTitleColumn:
      return title;
    case kPathColumn:
      return path;
    case kSourceSizeColumn:
      return source_size;
    case kRegisteredSizeColumn:
      return registered_size;
    default:
      assert(column == kDescriptionColumn);
      return description;
  }
}

base::Result<DocumentList::AddOutcome> DocumentList::Add(const std::string& path,
                                                         const pipeline::AppState& state,
                                                         SizeTotals& totals,
                                                         platform::FileSystem& files) {
  // A full list is an outcome, not an error, and is reported before the file system is asked
  // anything.
  if (full()) return AddOutcome::kListFull;
  std::string title = TitleOfFile(FileNameOfPath(path), state.omit_extension);
  // The user reads these in a message box: Korean, with the system's reason after them.
  if (files.IsDirectory(path)) {
    return Status::InvalidInput("폴더는 문서로 추가할 수 없습니다: " + path);
  }
  if (!files.IsFile(path)) {
    return Status::NotFound("문서 파일을 찾을 수 없습니다: " + path);
  }
  const base::Result<std::uint64_t> length = files.Length(path);
  if (!length.ok()) {
    return length.status().Of("문서", path, base::IoStep::kLength);
  }
  // Sizes are kept as signed 32-bit numbers: 2,147,483,647 passes and 2,147,483,648 is refused, so
  // the cast below cannot change the value.
  if (*length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return Status::InvalidInput("2,147,483,647바이트보다 큰 문서는 추가할 수 없습니다: " + path);
  }
  const auto size = static_cast<std::int32_t>(*length);
  // The total is checked before the row exists, so a refused file leaves no row behind.
  Status s = totals.AddOriginal(size);
  if (!s.ok()) {
    return Status::InvalidInput(
        "원본 크기의 합계가 2,147,483,647바이트를 넘게 되어 추가할 수 없습니다: " + path);
  }
  rows_.push_back({std::move(title), path, std::to_string(size), {}, {}});
  return AddOutcome::kAdded;
}

Status DocumentList::Remove(std::vector<std::size_t> rows, SizeTotals& totals) {
  // Highest index first, because each erase moves the later rows down. Given {1, 3, 1}, row 3
  // goes, then row 1; a second 1 would erase the row that had just moved into its place.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  Status first_error;
  for (const std::size_t row : rows) {
    if (row >= rows_.size()) continue;
    const std::int64_t size = ParseSize(rows_[row].source_size);
    Status s = totals.SubtractOriginal(static_cast<std::int32_t>(size));
    // A failed subtraction does not stop the removal: the row still goes, and the first error is
    // returned at the end.
    if (!s.ok() && first_error.ok()) first_error = s;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  }
  return first_error;
}

// An index past the end throws here, through at(), while Remove skips it.
void DocumentList::SetTitle(std::size_t row, std::string title) {
  rows_.at(row).title = std::move(title);
}

void DocumentList::SetDescription(std::size_t row, std::string description) {
  rows_.at(row).description = std::move(description);
}

void DocumentList::SetRegisteredSize(std::size_t row, std::string size) {
  rows_.at(row).registered_size = std::move(size);
}

// `order` lists old indexes by new position: {2, 0, 1} turns A, B, C into C, A, B. Each index must
// occur once, since its row is moved out.
void DocumentList::Reorder(const std::vector<std::size_t>& order) {
  assert(order.size() == rows_.size());
  std::vector<DocumentRow> reordered;
  reordered.reserve(rows_.size());
  for (const std::size_t from : order) reordered.push_back(std::move(rows_.at(from)));
  rows_ = std::move(reordered);
}

pipeline::DocumentBatch DocumentList::Batch() const {
  pipeline::DocumentBatch batch;
  batch.reserve(rows_.size());
  for (const DocumentRow& row : rows_) batch.push_back({row.path, row.title, row.description});
  return batch;
}

bool DocumentList::full() const { return rows_.size() >= kMaxDocuments; }

}  // namespace window_model
