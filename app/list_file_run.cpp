#include "app/list_file_run.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/list_file_format.h"
#include "pipeline/build_database.h"
#include "tables/documents_table.h"

namespace app {
namespace {

using list_file::Record;
using platform::MessageIcon;
using platform::Status;

constexpr std::string_view kFileNotFoundTitle = "File Not Found!";
constexpr std::string_view kBadDocumentSet = "문서 묶음 정보가 잘못되었습니다.";
constexpr std::string_view kDocumentSetIdSuffix = "999";

Status FileNotFound(platform::Messages& messages, const std::string& path) {
  messages.Show(path, std::string(kFileNotFoundTitle), MessageIcon::kWarning);
  return Status::Failed(path + ": file not found");
}

}  // namespace

Status ReadListFile(const std::string& path, pipeline::AppState& state,
                    platform::Services& services) {
  if (!services.files.IsFile(path)) return FileNotFound(services.messages, path);
  platform::Result<platform::Bytes> bytes = services.files.ReadAll(path);
  if (!bytes.ok()) {
    services.messages.Show(bytes.status().message(), platform::kErrorTitle, MessageIcon::kStop);
    return Status::Failed(bytes.status().message());
  }
  const std::string text = list_file::DecodeText(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
      services.code_page);
  const std::vector<Record> records = list_file::ParseRecords(list_file::SplitLines(text));

  // Every problem is met in file order, before anything is built.
  pipeline::DocumentBatch batch;
  for (const Record& record : records) {
    switch (record.kind) {
      case Record::Kind::kBadDocumentSet:
        services.messages.Show(std::string(kBadDocumentSet), platform::kErrorTitle,
                               MessageIcon::kWarning);
        return Status::Failed("the document-set lines are wrong");
      case Record::Kind::kDocumentSet:
        state.DocSetActive = true;
        state.DocSetName = record.name;
        state.DocSetDesc = record.description;
        state.DocSetId =
            platform::FormatTimestamp(services.clock.Now()) + std::string(kDocumentSetIdSuffix);
        break;
      case Record::Kind::kCutShortEntry:
        if (!services.files.IsFile(record.path))
          return FileNotFound(services.messages, record.path);
        break;
      case Record::Kind::kEntry:
        if (!services.files.IsFile(record.path))
          return FileNotFound(services.messages, record.path);
        if (batch.paths.size() == kMaxEntries) {
          services.messages.Show("목록 파일에 문서가 너무 많습니다. 한 번에 " +
                                     std::to_string(kMaxEntries) + "개까지 만들 수 있습니다.",
                                 platform::kErrorTitle, MessageIcon::kStop);
          return Status::Failed("the list file holds more than " + std::to_string(kMaxEntries) +
                                " documents");
        }
        batch.paths.push_back(record.path);
        batch.titles.push_back(record.title);
        batch.descriptions.push_back(
            record.description.empty() ? std::string(tables::kNoDescription) : record.description);
        break;
    }
  }
  if (batch.paths.empty()) return Status::InvalidInput(path + ": no complete document entry");
  // The process makes this one build: its parts numbering starts at 0.
  tables::PartsIdCounter parts_ids;
  return pipeline::BuildDatabase(batch, state, parts_ids, services);
}

}  // namespace app
