#pragma once

// The file-open dialog of the document list behind a small interface, so that tests can answer it
// and the rules around it need no Qt: what it is asked and what it answers. QtFileOpenDialog
// (ui/qt_dialogs.h) is the real one.

#include <optional>
#include <string>
#include <vector>

namespace window_model {

// What the file-open dialog is asked: several existing files (one file to save, for
// GetSaveFileName), from `folder` (left as it was when
// empty), with the filters given as Qt name filters and `filter_index` counted from 1.
struct FileOpenRequest {
  std::string title;
  std::string folder;
  std::vector<std::string> filters;
  int filter_index = 1;
};

// The files chosen, as full paths in the order the dialog returned them, and the filter that the
// dialog ended with, counted from 1.
struct FileOpenAnswer {
  std::vector<std::string> paths;
  int filter_index = 1;
};

class FileOpenDialog {
 public:
  virtual ~FileOpenDialog() = default;
  // Nothing when the user cancelled.
  virtual std::optional<FileOpenAnswer> GetOpenFileNames(const FileOpenRequest& request) = 0;
  // The path of a file to write, replacing one that is there once the user agreed; nothing when
  // the user cancelled.
  virtual std::optional<std::string> GetSaveFileName(const FileOpenRequest& request) = 0;
};

}  // namespace window_model
