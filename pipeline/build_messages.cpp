#include "pipeline/build_messages.h"

#include "base/escape_text.h"
#include "platform/install_command.h"

namespace pipeline::build_messages {
namespace {

constexpr std::string_view kCompressFailed = "압축 실패";
constexpr std::string_view kCompressorFailed = ": 압축기가 조각 문서를 압축하지 못했습니다 (";
constexpr std::string_view kUnreadableSuffix = "을(를) 읽지 못했습니다.";
constexpr std::string_view kDocumentFailedSuffix = " 문서 생성 실패";
constexpr std::string_view kFolderInUseSuffix = " 폴더에서 다른 Marvok 빌드가 진행 중입니다.";
constexpr std::string_view kNotStartedSuffix = "을(를) 실행하지 못했습니다.";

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

std::string InstallCommandNotStarted(std::string_view table) {
  std::string text(platform::kInstallCommand);
  text += ' ';
  text += base::MessageText(table);
  text += kNotStartedSuffix;
  return text;
}

}  // namespace pipeline::build_messages
