#pragma once

// AppState: the one application-wide state record, alive for the whole process and the only state
// shared between the start-up, the build and the window. Made by app/, read and changed by the
// build and the window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {
struct Services;
}

namespace pipeline {

enum class RunMode { kInteractive = 0, kCommandLine = 1, kListFile = 2 };

// What the main window shows of the totals and of a build; absent in the batch modes.
class DocumentListView {
 public:
  virtual ~DocumentListView() = default;
  // The RegisteredSize cell of the row of batch index `index` (row index + 1).
  virtual void SetRegisteredSizeCell(std::size_t index, const std::string& text) = 0;
  virtual void ShowOriginalTotal(const std::string& text) = 0;    // lblSizeUnCompressed
  virtual void ShowRegisteredTotal(const std::string& text) = 0;  // lblSizeCompressed
  // How far the build has come: `done` of the batch's `total` source bytes.
  virtual void ShowProgress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
  }
};

struct AppState {
  RunMode mode = RunMode::kInteractive;

  bool compress = true;
  // Worker threads that compress a build's pieces; 1 (or 0): none, the reading thread compresses.
  std::size_t compression_threads = 1;
  bool show_splash = true;
  bool omit_extension = true;
  // A document in valid UTF-8 that is not plain ASCII is converted to the code page before it is
  // cut.
  bool convert_utf8 = true;

  bool doc_set_active = false;
  std::string doc_set_name;
  std::string doc_set_desc;
  std::string doc_set_id;

  std::int32_t total_original_size = 0;
  std::int32_t total_registered_size = 0;

  // Where the install command is looked for when none is on the search path: the PC manager's
  // directory that the start-up check found (a local path).
  std::string pc_manager_dir;

  // Output paths of the last build; empty until the first build.
  std::string doc_parts_path;
  std::string docs_path;
  std::string doc_set_path;

  // The main window's list, in Interactive mode once the window exists; not owned.
  DocumentListView* list_view = nullptr;
};

// The start-up check of the interactive mode, run by the window with its own message boxes and
// input box before the main window is built; false ends the program.
using StartCheck = std::function<bool(platform::Services&)>;

// A batch of n documents: three parallel arrays indexed 0 to n - 1. The index is a document's
// identity for the whole build.
struct DocumentBatch {
  std::vector<std::string> paths;
  std::vector<std::string> titles;
  std::vector<std::string> descriptions;
};

}  // namespace pipeline
