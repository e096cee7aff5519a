#pragma once

// What the main window shows of a build and of the size totals; absent in the batch modes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pipeline {

class DocumentListView {
 public:
  virtual ~DocumentListView() = default;
  // The size to register of the document of batch index `index` (row index + 1).
  virtual void SetRegisteredSizeCell(std::size_t index, const std::string& text) = 0;
  // The total of the documents' source sizes.
  virtual void ShowOriginalTotal(const std::string& text) = 0;
  // The total of the sizes to register, "? Bytes" while unknown.
  virtual void ShowRegisteredTotal(const std::string& text) = 0;
  // How far the build has come: `done` of the batch's `total` source bytes.
  virtual void ShowProgress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
  }
};

}  // namespace pipeline
