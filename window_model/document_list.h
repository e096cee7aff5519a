#pragma once

// DocumentList: the documents gathered for the next AutoSync preparation, one DocumentRow each, in
// the order the main window shows them, which is the order of the build's batch. Plain data and
// the operations that change it (adding with the 256-row rule, deleting, the source-size total);
// the window owns the list and shows each change in its list view.

#include <cstddef>
#include <string>
#include <vector>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/document_batch.h"
#include "platform/file_system.h"
#include "window_model/size_totals.h"

namespace window_model {

// The list view's columns, in this order.
enum DocumentColumn : int {
  kTitleColumn = 0,
  kPathColumn,
  kSourceSizeColumn,
  kRegisteredSizeColumn,
  kDescriptionColumn,
  kDocumentColumnCount,
};

// One row of the list: the five texts of its columns.
struct DocumentRow {
  std::string title;
  std::string path;             // exactly as it was added
  std::string source_size;      // the file's length when it was added, in decimal; never updated
  std::string registered_size;  // empty until a build writes the size to register
  std::string description;

  // The text of `column` (a DocumentColumn).
  const std::string& Cell(int column) const;
  bool operator==(const DocumentRow&) const = default;
};

class DocumentList {
 public:
  enum class AddOutcome { kAdded, kListFull };

  // Appends `path` as a row: the title from its file name (without the extension when
  // state.omit_extension is on), its length as the source size, and adds the length to
  // `totals`. A full list adds nothing and answers kListFull. A file that is not there, cannot be
  // measured, is longer than 2,147,483,647 bytes or would carry the total out of range is an
  // error, and no row is added.
  base::Result<AddOutcome> Add(const std::string& path, const pipeline::AppState& state,
                               SizeTotals& totals, platform::FileSystem& files);

  // Removes each row listed in `rows` (numbered from 0; duplicates and numbers past the end are
  // ignored), the last first, taking its source size off `totals`. Every listed row goes; the
  // first error of the total is returned.
  base::Status Remove(std::vector<std::size_t> rows, SizeTotals& totals);

  // REQUIRES: row < size().
  void SetTitle(std::size_t row, std::string title);
  void SetDescription(std::size_t row, std::string description);
  void SetRegisteredSize(std::size_t row, std::string size);

  // Puts the rows in a new order: row i becomes the former row order[i].
  // REQUIRES: `order` holds each number from 0 to size() - 1 once.
  void Reorder(const std::vector<std::size_t>& order);

  // The rows as the build takes them: path, title and description of each, in row order.
  pipeline::DocumentBatch Batch() const;

  const std::vector<DocumentRow>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool full() const;

 private:
  std::vector<DocumentRow> rows_;
};

}  // namespace window_model
