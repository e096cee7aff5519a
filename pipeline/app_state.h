#pragma once

// AppState: the one application-wide state record, alive for the whole process and the only state
// shared between the start-up, the build and the window. Made by app/, read and changed by the
// build and the window.

#include <cstddef>
#include <string>

namespace pipeline {

enum class RunMode { kInteractive = 0, kCommandLine = 1, kListFile = 2 };

class DocumentListView;  // pipeline/document_list_view.h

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

  // Where the install command is looked for when none is on the search path: the PC manager's
  // directory that the start-up check found (a local path).
  std::string pc_manager_dir;

  // The list file a ListFile build reads its batch from, which the build must never overwrite;
  // empty in the other modes.
  std::string list_file_path;
  // The folder a batch build writes its tables into; empty: the current folder.
  std::string output_dir;

  // Output paths of the last build; empty until the first build.
  std::string doc_parts_path;
  std::string docs_path;
  std::string doc_set_path;

  // The main window's list, in Interactive mode once the window exists; not owned.
  DocumentListView* list_view = nullptr;
};

}  // namespace pipeline
