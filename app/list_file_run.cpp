/*
 * Turns a list file into one call of pipeline::BuildDatabase. The file is read into lines, the
 * lines are parsed into records, and a single loop walks the records in file order, filling the
 * batch and the document-set fields of the state. Limits that the reading noted as flags are
 * judged only after that loop, so a problem in a record is reported ahead of them. Each refusal on
 * the way returns before the build call.
 */
#include "app/list_file_run.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/list_file_format.h"
#include "app/list_file_messages.h"
#include "base/escape_text.h"
#include "pipeline/build_database.h"
#include "pipeline/document_ids.h"

namespace app {
namespace {

using base::Status;
using list_file::ListLines;
using list_file::Record;
using platform::MessageIcon;

// For a list that was not valid UTF-8: where it stopped being UTF-8, and how it was read.
std::string CodePageHint(const ListLines& list, const platform::CodePage& code_page) {
  // Empty for a UTF-8 list, so callers can append the hint without a test.
  if (list.utf8) return std::string();
  return "\r\n(목록 파일이 UTF-8이 아니어서 " + base::MessageText(code_page.Name()) +
         " 코드 페이지로 읽었습니다: " + std::to_string(list.invalid_line) + "번째 줄의 " +
         std::to_string(list.invalid_byte) + "번째 바이트가 UTF-8이 아닙니다.)";
}

Status FileNotFound(platform::Messages& messages, const std::string& path,
                    const std::string& hint = std::string()) {
  messages.Show(base::MessageText(path) + hint, std::string(list_file::kFileNotFoundTitle),
                MessageIcon::kWarning);
  return Status::Failed(path + ": file not found");
}

Status Refuse(platform::Messages& messages, const std::string& text, const std::string& why) {
  messages.Show(text, platform::kErrorTitle, MessageIcon::kStop);
  return Status::Failed(why);
}

// The lines of the list file at `path`, read in one pass up to where the list ends.
base::Result<ListLines> ReadLines(const std::string& path, platform::Services& services) {
  base::Result<std::unique_ptr<platform::ReadableFile>> file = services.files.OpenForReading(path);
  if (!file.ok()) return file.status();
  platform::ReadableFile& readable = **file;
  // The lambda refers to the file owned by `file`, so the reader has to finish before this
  // function returns.
  list_file::LineReader reader(
      [&readable](std::span<std::uint8_t> buffer) { return readable.Read(buffer); });
  return list_file::ReadListLines(reader, services.code_page, kMaxEntries);
}

}  // namespace

Status RunListFileBatch(const std::string& path, pipeline::AppState& state,
                        platform::Services& services) {
  if (!services.files.IsFile(path)) return FileNotFound(services.messages, path);
  base::Result<ListLines> list = ReadLines(path, services);
  if (!list.ok()) {
    // The file can vanish between the IsFile test and the open; that case shows the same box as a
    // path that was never there.
    if (list.status().code() == base::StatusCode::kNotFound) {
      return FileNotFound(services.messages, path);
    }
    return Refuse(services.messages, list_file::Unreadable(path, list.status()),
                  list.status().message());
  }
  const std::string hint = CodePageHint(*list, services.code_page);
  bool ran_out = false;
  const std::vector<Record> records = list_file::ParseRecords(list->lines, &ran_out);
  // Only the line texts go; the flags and numbers in `list` are still read after the loop.
  list->lines.clear();

  // Every problem is met in file order, before anything is built.
  pipeline::DocumentBatch batch;
  for (const Record& record : records) {
    switch (record.kind) {
      case Record::Kind::kBadDocumentSet:
        services.messages.Show(std::string(list_file::kBadDocumentSet) + hint,
                               platform::kErrorTitle, MessageIcon::kWarning);
        return Status::Failed("the document-set lines are wrong");
      case Record::Kind::kDocumentSet:
        // A later set record overwrites these fields, so the last one in the file counts for the
        // build.
        state.doc_set_active = true;
        state.doc_set_name = record.name;
        state.doc_set_desc = record.description;
        state.doc_set_id = pipeline::DocumentSetId(services.clock.Now());
        break;
      case Record::Kind::kCutShortEntry:
        // A cut-short entry never joins the batch, yet its document must exist, or the run stops
        // here.
        if (!services.files.IsFile(record.path)) {
          return FileNotFound(services.messages, record.path, hint);
        }
        break;
      case Record::Kind::kEntry:
        if (!services.files.IsFile(record.path)) {
          return FileNotFound(services.messages, record.path, hint);
        }
        // Tested before the push: entry 32,767 is still taken and entry 32,768 is refused,
        // provided its document exists; otherwise the missing file is reported first.
        if (batch.size() == kMaxEntries) {
          return Refuse(
              services.messages, list_file::TooManyEntries(kMaxEntries),
              "the list file holds more than " + std::to_string(kMaxEntries) + " documents");
        }
        batch.push_back({record.path, record.title, record.description});
        break;
    }
  }
  if (list->too_many_set_pairs) {
    return Refuse(
        services.messages, list_file::TooManySetPairs(kMaxEntries),
        "the list file holds more than " + std::to_string(kMaxEntries) + " document-set pairs");
  }
  // A line beyond the length limit stops the run only when the parser also set `ran_out`;
  // otherwise the run goes on with the records found.
  if (list->too_long_line != 0 && ran_out) {
    return Refuse(services.messages, list_file::LineTooLong(path, list->too_long_line),
                  path + ": line " + std::to_string(list->too_long_line) + " is longer than " +
                      std::to_string(list_file::kMaxLineBytes) + " bytes");
  }
  if (batch.empty()) {
    return Status::InvalidInput("목록 파일에 제목/경로/설명을 모두 갖춘 문서가 없습니다: " + path);
  }
  // The process makes this one build: its parts numbering starts at 0.
  tables::PartsIdCounter parts_ids;
  state.list_file_path = path;
  return pipeline::BuildDatabase(batch, state, parts_ids, services);
}

}  // namespace app
