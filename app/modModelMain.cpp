/*
 * Loads the stored options, checks the PC manager's directory and builds the documents named on
 * the command line. The three jobs call nothing of one another; what they share is the state and
 * services the caller passes in. The directory check and the batch report a failure through the
 * returned status, and the caller decides what follows.
 */
#include "app/modModelMain.h"

#include <cctype>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/modRegistry.h"
#include "build/modOrtamoDatabase.h"
#include "tables/modDOCSCVD.h"

namespace app::modModelMain {
namespace {

using platform::MessageIcon;
using platform::Status;

constexpr std::string_view kDirectoryPrompt =
    "zu 개인 정보 관리자가 설치된 디렉터리를 입력하십시오.";
constexpr std::string_view kDirectoryPromptTitle = "디렉터리 정보 읽기";
constexpr std::string_view kDirectoryMissing =
    "zu 개인 정보 관리자가 설치된 디렉터리를 찾을 수 없습니다.\r\n프로그램을 종료합니다.";
constexpr std::string_view kFileNotFoundTitle = "File not found!";

// Where the directory text points on this machine; nothing when it names nothing.
std::optional<std::string> LocalDirectory(const std::string& text,
                                          const WindowsPathResolver& resolve) {
  // An empty text ends here, so an empty answer to the prompt never reaches the resolver.
  if (text.empty()) return std::nullopt;
  if (IsWindowsPath(text)) return resolve(text);
  return text;
}

}  // namespace

bool OptionIsTrue(std::string_view stored) {
  std::string upper(stored);
  // toupper is defined only for unsigned char values and EOF, so a negative char must be cast
  // first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "false" and "False" turn an option off; "0", "no" and an empty text leave it on.
  return upper != "FALSE";
}

void LoadOptions(build::AppState& state, platform::SettingsStore& settings) {
  state.DocSetActive = false;
  const std::string section(kOptionSection);
  state.Compress = OptionIsTrue(settings.Read(section, "Compress", "True"));
  state.ShowSplash = OptionIsTrue(settings.Read(section, "ShowSplash", "True"));
  state.OmitExtension = OptionIsTrue(settings.Read(section, "OmitExtension", "True"));
}

bool IsWindowsPath(std::string_view text) {
  if (text.size() < 2 || !std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != ':') {
    return false;
  }
  // The length test comes first so that text[2] exists: "C:" and "C:/x" pass, "C:x" does not.
  return text.size() == 2 || text[2] == '\\' || text[2] == '/';
}

Status CheckDeviceManagerDirectory(platform::Services& services,
                                   const WindowsPathResolver& resolve) {
  std::string dir = modRegistry::ReadRegistryString(
      services.registry, services.code_page, platform::RegistryRoot::kCurrentUser,
      std::string(kInstallKey), std::string(kInstallDirValue), "");
  if (dir.empty()) {
    dir = services.messages.InputBox(std::string(kDirectoryPrompt),
                                     std::string(kDirectoryPromptTitle),
                                     std::string(kProposedInstallDir));
  }
  const std::optional<std::string> local = LocalDirectory(dir, resolve);
  // A typed answer gets the same test as a registry value, and there is no second question.
  if (local && !local->empty() && services.files.IsDirectory(*local)) return Status::Ok();

  services.messages.MessageBox(std::string(kDirectoryMissing), platform::kErrorTitle,
                               MessageIcon::kStop);
  return Status::Failed("the PC manager's install directory cannot be found");
}

Status RunCommandLineBatch(const std::string& argument_text, build::AppState& state,
                           platform::Services& services) {
  const std::vector<Triple> triples = ParseTriples(argument_text);
  // Every path is tested before the batch is filled, so one missing document stops the whole run.
  for (const Triple& triple : triples) {
    if (!services.files.IsFile(triple.path)) {
      services.messages.MessageBox(triple.path, std::string(kFileNotFoundTitle),
                                   MessageIcon::kNone);
      return Status::Failed(triple.path + ": file not found");
    }
  }
  if (triples.empty()) return Status::InvalidInput("no complete title/path/description triple");

  build::DocumentBatch batch;
  for (const Triple& triple : triples) {
    // The three lists run in parallel: index i in each belongs to one document, so each turn
    // pushes once to all three.
    batch.paths.push_back(triple.path);
    batch.titles.push_back(triple.title);
    batch.descriptions.push_back(triple.description.empty()
                                     ? std::string(tables::modDOCSCVD::kNoDescription)
                                     : triple.description);
  }
  return build::modOrtamoDatabase::BuildDatabase(batch, state, services);
}

}  // namespace app::modModelMain
