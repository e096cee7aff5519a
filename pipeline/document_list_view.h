#pragma once

// What the main window learns of a build while it runs; absent in the batch modes.

#include <cstddef>
#include <cstdint>

namespace pipeline {

class DocumentListView {
 public:
  virtual ~DocumentListView() = default;
  // A build starts: no document has registered a size yet.
  virtual void ResetRegisteredSizes() = 0;
  // The document of batch index `index` (row index + 1) is in the parts table and registers
  // `size` bytes.
  virtual void ShowRegisteredSize(std::size_t index, std::int32_t size) = 0;
  // How far the build has come: `done` of the batch's `total` source bytes (its files' bytes).
  virtual void ShowProgress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
  }
};

}  // namespace pipeline
