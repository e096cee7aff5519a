/*
 * Turns parsed arguments into one DocumentBatch and hands it to a single BuildDatabase call. Both
 * runs test the documents with IsFile first and stop at the first missing one, so a build never
 * starts on an incomplete list. RunFilesBatch also writes the document set into the shared
 * AppState, which has to happen before the build that receives it.
 */
#include "app/command_line_run.h"

#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/list_file_run.h"
#include "base/escape_text.h"
#include "pipeline/build_database.h"
#include "pipeline/document_ids.h"
#include "window_model/document_list_rules.h"

namespace app {

using base::Status;
using platform::MessageIcon;

namespace {
constexpr std::string_view kFileNotFoundTitle = "File not found!";

#if defined(_WIN32)
// On Windows both slashes separate; elsewhere a backslash is an ordinary character of a file name.
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

// The part of `path` after its last separator, as the window's list names a file it adds.
std::string FileNameOf(const std::string& path) {
  // For "docs/a.txt" the separator is at 4 and the name starts at 5; a path that ends in a
  // separator gives an empty name.
  const std::size_t separator = path.find_last_of(kSeparators);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

Status FileNotFound(platform::Messages& messages, const std::string& path) {
  messages.Show(base::MessageText(path), std::string(kFileNotFoundTitle), MessageIcon::kNone);
  return Status::Failed(path + ": file not found");
}

}  // namespace

Status RunCommandLineBatch(const std::string& argument_text, pipeline::AppState& state,
                           platform::Services& services) {
  const std::vector<Triple> triples = ParseTriples(argument_text);
  for (const Triple& triple : triples) {
    if (!services.files.IsFile(triple.path)) return FileNotFound(services.messages, triple.path);
  }
  if (triples.empty()) return Status::InvalidInput("제목/경로/설명을 모두 갖춘 문서가 없습니다");

  pipeline::DocumentBatch batch;
  batch.reserve(triples.size());
  for (const Triple& triple : triples) {
    // The batch entry takes the path first, whereas Triple holds the title first.
    batch.push_back({triple.path, triple.title, triple.description});
  }
  // The process makes this one build: its parts numbering starts at 0.
  tables::PartsIdCounter parts_ids;
  return pipeline::BuildDatabase(batch, state, parts_ids, services);
}

Status RunFilesBatch(const Invocation& invocation, pipeline::AppState& state,
                     platform::Services& services) {
  // Tested before any file is looked at, so too long a list shows no message; exactly kMaxEntries
  // files still pass.
  if (invocation.files.size() > kMaxEntries) {
    return Status::InvalidInput("--files에는 파일을 " + std::to_string(kMaxEntries) +
                                "개까지만 쓸 수 있습니다");
  }
  pipeline::DocumentBatch batch;
  batch.reserve(invocation.files.size());
  for (const FileArgument& file : invocation.files) {
    if (!services.files.IsFile(file.path)) return FileNotFound(services.messages, file.path);
    // A title from --title is used as given; omit_extension affects only titles made from the file
    // name.
    std::string title =
        file.title ? *file.title
                   : window_model::TitleOfFile(FileNameOf(file.path), state.omit_extension);
    batch.push_back({file.path, std::move(title), file.description});
  }
  // Runs after the loop so that a missing FILE returns with the state unchanged. Without --set the
  // state's own set fields are left as they were.
  if (invocation.doc_set) {
    state.doc_set_active = true;
    state.doc_set_name = invocation.doc_set->name;
    state.doc_set_desc = invocation.doc_set->description;
    state.doc_set_id = pipeline::DocumentSetId(services.clock.Now());
  }
  tables::PartsIdCounter parts_ids;
  return pipeline::BuildDatabase(batch, state, parts_ids, services);
}

}  // namespace app
