/*
 * Text rules for the document list, as free functions that keep no state: paths become titles and
 * file names, stored text becomes numbers, and a "|" separated list becomes Qt name filters.
 * FileOpenRequestFromSettings reads back the folder and filter number that RememberFileChoice
 * wrote under the same section and keys, so the two must change together. Text that does not parse
 * is treated by its use: a bad filter number ends the request with an error, a bad size counts as
 * 0.
 */
#include "window_model/document_list_rules.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "settings/stored_names.h"
#include "window_model/size_totals.h"

namespace window_model {

std::string ListSummary(std::size_t documents, std::int32_t original_total) {
  return "문서 " + std::to_string(documents) + "개, " + BytesLabel(original_total);
}

std::string TooManyDocumentsNotice(std::size_t left_out) {
  return std::string(kTooManyDocuments) + "\n문서 " + std::to_string(left_out) +
         "개는 추가하지 않았습니다.";
}

std::string FileNameOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string TitleOfFile(std::string_view name, bool omit_extension) {
  if (omit_extension) {
    // The last dot decides: "a.b.txt" becomes "a.b", and a name without a dot stays whole.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
  }
  std::string title(name);
  for (char& c : title) {
    // Where char is signed, the bytes from 0x80 up are negative and would pass the test below
    // 0x20, turning the bytes of a Korean title into spaces; the cast prevents that.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return title;
}

std::string TitleLosesCharactersText(const platform::CodePage& code_page) {
  return "이 제목의 일부 글자는 기기의 문자 코드(" + code_page.Name() +
         ")에 없어 '?'로 바뀌어 등록됩니다.";
}

bool SurvivesCodePage(std::string_view text, const platform::CodePage& code_page) {
  // A character that the code page replaces on the way out comes back as another one, so comparing
  // the round trip with the original finds any loss.
  return code_page.FromAnsi(code_page.ToAnsi(text)) == text;
}

std::string FolderOfSelection(const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  const std::size_t slash = paths.front().rfind('/');
  return slash == std::string::npos ? std::string() : paths.front().substr(0, slash + 1);
}

std::vector<std::string> NameFilters(std::string_view filter_list) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  // With "<=", a list ending in "|" still yields its last, empty part; the loop itself ends at the
  // break once no bar is left.
  while (begin <= filter_list.size()) {
    const std::size_t bar = filter_list.find('|', begin);
    const std::size_t end = bar == std::string_view::npos ? filter_list.size() : bar;
    parts.emplace_back(filter_list.substr(begin, end - begin));
    if (bar == std::string_view::npos) break;
    begin = bar + 1;
  }
  std::vector<std::string> filters;
  // Parts are taken in twos, so a caption left without a pattern is dropped. Writing i + 1 <
  // size() also avoids size() - 1, which would wrap on an empty vector.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string caption = parts[i];
    std::string pattern = parts[i + 1] == "*.*" ? "*" : parts[i + 1];
    // Qt reads the patterns from the parentheses of the caption.
    const std::size_t open = caption.rfind(" (");
    // Cuts off the pattern that the caption already shows, so that it does not stand there twice:
    // "모든 파일 (*.*)" with "*.*" gives "모든 파일 (*)".
    if (open != std::string::npos) caption.resize(open);
    filters.push_back(caption + " (" + pattern + ")");
  }
  return filters;
}

std::optional<int> ParseFilterIndex(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The type sets the range: "40000" does not fit 16 bits, from_chars reports it, and the answer
  // is nothing.
  std::int16_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "2x" would read as 2 without the
  // check of `end`.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t ParseSize(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Unlike ParseFilterIndex, this trims nothing: " 12" gives 0.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

base::Result<FileOpenRequest> FileOpenRequestFromSettings(platform::SettingsStore& store,
                                                          const std::string& first_folder) {
  const std::string section(settings::kOptionSection);
  FileOpenRequest request;
  request.folder = store.Read(section, std::string(settings::kInitDirKey), first_folder);
  const std::string filter_text =
      store.Read(section, std::string(settings::kFilterIndexKey), std::string(kDefaultFilterIndex));
  const std::optional<int> filter_index = ParseFilterIndex(filter_text);
  if (!filter_index) {
    return base::Status::InvalidInput("저장된 파일 형식 번호(FilterIndex)가 숫자가 아닙니다: \"" +
                                      filter_text + "\"");
  }
  request.filters = NameFilters(kFileFilter);
  request.filter_index = *filter_index;
  return request;
}

base::Status RememberFileChoice(platform::SettingsStore& store, const FileOpenAnswer& answer) {
  const std::string section(settings::kOptionSection);
  base::Status s = store.Write(section, std::string(settings::kFilterIndexKey),
                               std::to_string(answer.filter_index));
  if (!s.ok()) return s;
  return store.Write(section, std::string(settings::kInitDirKey), FolderOfSelection(answer.paths));
}

}  // namespace window_model
