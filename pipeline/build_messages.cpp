/*
 * Builds the sentences that a build shows to the user. Each function starts a new string, joins
 * the fixed Korean fragments with its arguments and returns the result, so no state is shared and
 * the calls can come in any order. Paths and reasons go through base::MessageText before they are
 * joined, while fragments and line breaks are added as they stand.
 */
#include "pipeline/build_messages.h"

#include <cstddef>

#include "base/escape_text.h"
#include "platform/install_command.h"

namespace pipeline::build_messages {
namespace {

constexpr std::string_view kCompressFailed = "압축 실패";
// Ends in an open bracket, like kTooLargeSuffix and kBuildAborted: the function using it must add
// the reason and then ").".
constexpr std::string_view kCompressorFailed = ": 압축기가 조각 문서를 압축하지 못했습니다 (";
// The Korean particle depends on the last sound of the word before it, here a path not known in
// advance, so both forms are written.
constexpr std::string_view kUnreadableSuffix = "을(를) 읽지 못했습니다.";
constexpr std::string_view kTooLargeSuffix = " 문서는 표에 담기에 너무 큽니다 (";
constexpr std::string_view kDocumentFailedSuffix = " 문서 생성 실패";
constexpr std::string_view kFolderInUseSuffix =
    " 폴더를 다른 Marvok 빌드나 다른 프로그램이 잠그고 있습니다.";
constexpr std::string_view kNotStartedSuffix = "을(를) 실행하지 못했습니다.";
constexpr std::string_view kSameFileAs = "은(는) 이 빌드가 쓸 ";
constexpr std::string_view kSameFileSuffix = "과(와) 같은 파일이므로 빌드하지 않습니다.";
constexpr std::string_view kBuildAborted = "빌드를 끝내지 못했습니다 (";
constexpr std::string_view kTablesNotReplaced = "표 파일을 모두 바꾸지 못했습니다.";
constexpr std::string_view kNewTables = "새로 만든 표: ";
constexpr std::string_view kOldTables = "이전 빌드의 표: ";
constexpr std::string_view kNoTable = "없음";

// An empty list gives kNoTable, so its label is not left without a value. Two names come out as
// "DOCPARTS.CVD, DOCS.CVD", with no comma at the end.
void AppendNames(std::string& text, const std::vector<std::string>& names) {
  if (names.empty()) text += kNoTable;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += names[i];
  }
}

}  // namespace

std::string Processing(std::string_view path) {
  std::string text = base::MessageText(path);
  text += kProcessingSuffix;
  return text;
}

std::string CompressorFailed(std::string_view reason) {
  std::string text(kCompressFailed);
  text += kCompressorFailed;
  text += base::MessageText(reason);
  text += ").";
  return text;
}

std::string Unreadable(std::string_view path, std::string_view reason) {
  std::string text = base::MessageText(path);
  text += kUnreadableSuffix;
  text += "\r\n";
  text += base::MessageText(reason);
  return text;
}

std::string TooLarge(std::string_view path, std::string_view reason) {
  std::string text = base::MessageText(path);
  text += kTooLargeSuffix;
  text += base::MessageText(reason);
  text += ").";
  return text;
}

std::string DocumentFailed(std::string_view path) {
  std::string text = base::MessageText(path);
  text += kDocumentFailedSuffix;
  return text;
}

std::string FolderInUse(std::string_view folder) {
  std::string text = base::MessageText(folder);
  text += kFolderInUseSuffix;
  return text;
}

std::string TablesNotReplaced(const std::vector<std::string>& new_tables,
                              const std::vector<std::string>& old_tables, std::string_view reason) {
  // If only the first table was renamed and an older DOCS.CVD exists, the second line names
  // DOCPARTS.CVD and the third DOCS.CVD.
  std::string text(kTablesNotReplaced);
  text += "\r\n";
  text += kNewTables;
  AppendNames(text, new_tables);
  text += "\r\n";
  text += kOldTables;
  AppendNames(text, old_tables);
  text += "\r\n";
  text += base::MessageText(reason);
  return text;
}

std::string InputIsAnOutput(std::string_view path, std::string_view table) {
  std::string text = base::MessageText(path);
  text += kSameFileAs;
  // Joined without MessageText, unlike the path: the build passes one of its fixed table file
  // names.
  text += table;
  text += kSameFileSuffix;
  return text;
}

std::string BuildAborted(std::string_view reason) {
  std::string text(kBuildAborted);
  text += base::MessageText(reason);
  text += ").";
  return text;
}

std::string InstallCommandNotStarted(std::string_view table, std::string_view reason) {
  std::string text(platform::kInstallCommand);
  text += ' ';
  text += base::MessageText(table);
  text += kNotStartedSuffix;
  text += " (";
  text += base::MessageText(reason);
  text += ')';
  return text;
}

}  // namespace pipeline::build_messages
