#include "app/command_line_run.h"

#include <vector>

#include "app/command_line.h"
#include "base/escape_text.h"
#include "pipeline/build_database.h"

namespace app {

using base::Status;
using platform::MessageIcon;

namespace {
constexpr std::string_view kFileNotFoundTitle = "File not found!";
}  // namespace

Status RunCommandLineBatch(const std::string& argument_text, pipeline::AppState& state,
                           platform::Services& services) {
  const std::vector<Triple> triples = ParseTriples(argument_text);
  for (const Triple& triple : triples) {
    if (!services.files.IsFile(triple.path)) {
      services.messages.Show(base::MessageText(triple.path), std::string(kFileNotFoundTitle),
                             MessageIcon::kNone);
      return Status::Failed(triple.path + ": file not found");
    }
  }
  if (triples.empty()) return Status::InvalidInput("no complete title/path/description triple");

  pipeline::DocumentBatch batch;
  batch.reserve(triples.size());
  for (const Triple& triple : triples) {
    batch.push_back({triple.path, triple.title, triple.description});
  }
  // The process makes this one build: its parts numbering starts at 0.
  tables::PartsIdCounter parts_ids;
  return pipeline::BuildDatabase(batch, state, parts_ids, services);
}

}  // namespace app
