/*
 * Turns document rows into the text of a list file and reads such a file back. EncodeListFile
 * checks the set and then each row before writing its lines, and an error discards all the text
 * gathered so far. ReadListFile takes the file through LineReader, ReadListLines and ParseRecords,
 * then walks the records and checks that the documents exist. Its problems mostly go through
 * FileNotFound or Refuse, which show a message and return the failed status in one step. The order
 * of the checks decides which of several problems the user sees.
 */
#include "window_model/list_file.h"

#include <memory>
#include <span>
#include <string_view>

#include "app/list_file_format.h"
#include "app/list_file_messages.h"
#include "app/list_file_run.h"
#include "base/escape_text.h"

namespace window_model {

namespace {

using app::list_file::Record;
using base::Status;

constexpr std::string_view kLineEnd = "\r\n";

bool HoldsLineEnd(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// The reason a cell cannot stand on a line of its own, or nothing.
std::string_view LineProblem(std::string_view text) {
  // The length is counted in bytes, not characters: a Hangul syllable takes three in UTF-8.
  if (HoldsLineEnd(text)) return "줄바꿈이 들어 있습니다";
  if (text.size() > app::list_file::kMaxLineBytes) return "너무 깁니다";
  return {};
}

// `what` ends with its particle and a space, so that it reads on into `reason`. A document set has
// no path, so its caller passes the offending text itself as `row_path`.
Status Unsavable(std::string_view what, std::string_view reason, std::string_view row_path) {
  return Status::InvalidInput("목록 파일에 저장할 수 없습니다: " + std::string(row_path) + " (" +
                              std::string(what) + std::string(reason) + ")");
}

Status FileNotFound(platform::Messages& messages, const std::string& path) {
  messages.Show(base::MessageText(path), std::string(app::list_file::kFileNotFoundTitle),
                platform::MessageIcon::kWarning);
  return Status::Failed(path + ": file not found");
}

Status Refuse(platform::Messages& messages, const std::string& text) {
  messages.Show(text, platform::kErrorTitle, platform::MessageIcon::kStop);
  return Status::Failed(text);
}

}  // namespace

base::Result<std::string> EncodeListFile(const std::vector<DocumentRow>& rows,
                                         const pipeline::AppState& state) {
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += kLineEnd;
  };
  if (state.doc_set_active) {
    // The batch mode trims both and takes a set only with both.
    if (app::list_file::TrimSpaces(state.doc_set_name).empty() ||
        app::list_file::TrimSpaces(state.doc_set_desc).empty()) {
      return Status::InvalidInput(
          "문서 묶음의 이름과 설명이 모두 있어야 목록 파일에 저장할 수 있습니다.");
    }
    // Only the emptiness test above trims; the texts are checked and written as they stand, outer
    // spaces included.
    for (const std::string* text : {&state.doc_set_name, &state.doc_set_desc}) {
      const std::string_view problem = LineProblem(*text);
      if (!problem.empty()) return Unsavable("문서 묶음이 ", problem, *text);
    }
    line("#" + state.doc_set_name);
    line("#" + state.doc_set_desc);
  }
  for (const DocumentRow& row : rows) {
    if (row.title.empty()) return Unsavable("제목이 ", "없습니다", row.path);
    if (row.title.starts_with('#')) return Unsavable("제목이 ", "#으로 시작합니다", row.path);
    // All three cells are checked before the first of them is written, in the order in which they
    // will stand in the file, so the first bad cell is the one named.
    const std::pair<std::string_view, const std::string*> cells[] = {
        {"제목이 ", &row.title}, {"파일명이 ", &row.path}, {"설명이 ", &row.description}};
    for (const auto& [what, text] : cells) {
      const std::string_view problem = LineProblem(*text);
      if (!problem.empty()) return Unsavable(what, problem, row.path);
    }
    line(row.title);
    line(row.path);
    line(row.description);
  }
  return out;
}

base::Result<ListFileContents> ReadListFile(const std::string& path, platform::FileSystem& files,
                                            const platform::CodePage& code_page,
                                            platform::Messages& messages) {
  if (!files.IsFile(path)) return FileNotFound(messages, path);
  base::Result<std::unique_ptr<platform::ReadableFile>> file = files.OpenForReading(path);
  if (!file.ok()) {
    // The file can disappear between the IsFile test and the opening; the user then gets the same
    // notice as for a file that was never there.
    if (file.status().code() == base::StatusCode::kNotFound) return FileNotFound(messages, path);
    return Refuse(messages, app::list_file::Unreadable(path, file.status()));
  }
  // The reader's lambda refers to this object, which `file` owns, so `file` has to outlive the
  // reading of the lines.
  platform::ReadableFile& readable = **file;
  app::list_file::LineReader reader(
      [&readable](std::span<std::uint8_t> buffer) { return readable.Read(buffer); });
  base::Result<app::list_file::ListLines> list =
      app::list_file::ReadListLines(reader, code_page, app::kMaxEntries);
  if (!list.ok()) {
    return Refuse(messages, app::list_file::Unreadable(path, list.status()));
  }
  bool ran_out = false;
  const std::vector<Record> records = app::list_file::ParseRecords(list->lines, &ran_out);

  // Every problem is met in file order, before anything is added.
  ListFileContents contents;
  for (const Record& record : records) {
    switch (record.kind) {
      case Record::Kind::kBadDocumentSet:
        return Refuse(messages, std::string(app::list_file::kBadDocumentSet));
      case Record::Kind::kDocumentSet:
        // A later set record replaces the values of an earlier one.
        contents.has_set = true;
        contents.set_name = record.name;
        contents.set_description = record.description;
        break;
      case Record::Kind::kCutShortEntry:
        // A cut-short entry is not added and does not count toward the limit, but its document
        // must still exist, or the whole list is refused.
        if (!files.IsFile(record.path)) return FileNotFound(messages, record.path);
        break;
      case Record::Kind::kEntry:
        if (!files.IsFile(record.path)) return FileNotFound(messages, record.path);
        // Exactly kMaxEntries entries pass; one more complete entry refuses the whole file. The
        // existence test comes first, so a missing document just past the limit is reported as
        // missing.
        if (contents.entries.size() == app::kMaxEntries) {
          return Refuse(messages, app::list_file::TooManyEntries(app::kMaxEntries));
        }
        contents.entries.push_back({record.path, record.title, record.description});
        break;
    }
  }
  // Held back until the records are walked, so that a missing document or a bad set among them is
  // reported first.
  if (list->too_many_set_pairs) {
    return Refuse(messages, app::list_file::TooManySetPairs(app::kMaxEntries));
  }
  // A line that is too long matters only if the parser also set `ran_out`; otherwise the entries
  // gathered stand.
  if (list->too_long_line != 0 && ran_out) {
    return Refuse(messages, app::list_file::LineTooLong(path, list->too_long_line));
  }
  // A file that holds nothing but a set, or only a cut-short entry, ends here too.
  if (contents.entries.empty()) {
    return Status::InvalidInput("목록 파일에 완전한 문서 항목이 없습니다: " + path);
  }
  return contents;
}

}  // namespace window_model
