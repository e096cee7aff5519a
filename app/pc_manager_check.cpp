/*
 * Finds the PC manager's install directory from the registry or, failing that, from one question
 * to the user, and hands back its local path. A text in Windows form passes through the caller's
 * resolver first; other text is taken as a local path. Either way the directory must exist before
 * it is returned.
 */
#include "app/pc_manager_check.h"

#include "platform/registry_reader.h"
#include "platform/windows_path.h"

namespace app {
namespace {

using base::Status;
using platform::MessageIcon;

constexpr std::string_view kDirectoryPrompt =
    "zu 개인 정보 관리자가 설치된 디렉터리를 입력하십시오.";
constexpr std::string_view kDirectoryPromptTitle = "디렉터리 정보 읽기";
constexpr std::string_view kDirectoryMissing =
    "zu 개인 정보 관리자가 설치된 디렉터리를 찾을 수 없습니다.\r\n프로그램을 종료합니다.";

// Where the directory text points on this machine; nothing when it names nothing.
std::optional<std::string> LocalDirectory(const std::string& text,
                                          const WindowsPathResolver& resolve) {
  if (text.empty()) return std::nullopt;
  if (platform::IsWindowsPath(text)) return resolve(text);
  return text;
}

}  // namespace

base::Result<std::string> CheckPcManagerDirectory(platform::Services& services,
                                                  const WindowsPathResolver& resolve) {
  std::string dir = platform::ReadRegistryString(
      services.registry, services.code_page, platform::RegistryRoot::kCurrentUser,
      std::string(kInstallKey), std::string(kInstallDirValue), "");
  // An empty result is what asks the user; a registry value naming a directory that is gone does
  // not.
  if (dir.empty()) {
    dir = services.messages.InputBox(std::string(kDirectoryPrompt),
                                     std::string(kDirectoryPromptTitle),
                                     std::string(kProposedInstallDir));
  }
  const std::optional<std::string> local = LocalDirectory(dir, resolve);
  // The resolver may give nothing or an empty path; both are turned away before the disk is asked.
  if (local && !local->empty() && services.files.IsDirectory(*local)) return *local;

  services.messages.Show(std::string(kDirectoryMissing), platform::kErrorTitle, MessageIcon::kStop);
  return Status::Failed("the PC manager's install directory cannot be found");
}

}  // namespace app
