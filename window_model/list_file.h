#pragma once

// The window's list files: 목록 저장 writes the document list (and the set, when one is defined)
// as a list file that the batch mode reads back to the same tables, and 목록 읽기 reads one with
// the batch mode's parser, messages and limits. Encoding and decoding need no disk; the file
// system is passed in.

#include <string>
#include <vector>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/document_batch.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/messages.h"
#include "window_model/document_list.h"

namespace window_model {

// The file dialogs' filters of list files.
inline constexpr std::string_view kListFileFilter = "목록 파일 (*.lst)|*.lst|모든 파일 (*.*)|*.*";

// What a list file holds: its entries in file order and the set of its "#" lines, if any.
struct ListFileContents {
  pipeline::DocumentBatch entries;
  bool has_set = false;
  std::string set_name;
  std::string set_description;
};

// The bytes of the list file of `rows` and of the set in `state` (when active): the set's two "#"
// lines first, then the title, path and description of each row, each line ending in CR LF, in
// UTF-8. What the format cannot carry back is kInvalidInput, naming the row: an empty title or
// one that starts with "#" (read as an end or a set), a line end in a cell, a line longer than a
// list file allows, or a set whose name or description is empty after trimming.
base::Result<std::string> EncodeListFile(const std::vector<DocumentRow>& rows,
                                         const pipeline::AppState& state);

// Reads the list file at `path` as the batch mode does. A problem the batch mode shows (a missing
// list or document file, bad set lines, too many entries or set pairs, a line too long) is shown in
// `messages` with the batch mode's text and returns kFailed; nothing is returned then. A file
// without a complete entry is kInvalidInput, shown by nobody yet.
base::Result<ListFileContents> ReadListFile(const std::string& path, platform::FileSystem& files,
                                            const platform::CodePage& code_page,
                                            platform::Messages& messages);

}  // namespace window_model
