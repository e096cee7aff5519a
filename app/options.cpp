#include "app/options.h"

#include <cctype>
#include <string>

namespace app {

bool OptionIsTrue(std::string_view stored) {
  std::string upper(stored);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper != "FALSE";
}

void LoadOptions(pipeline::AppState& state, platform::SettingsStore& settings) {
  state.DocSetActive = false;
  const std::string section(settings::kOptionSection);
  auto option = [&](std::string_view key) {
    return OptionIsTrue(settings.Read(section, std::string(key), "True"));
  };
  state.Compress = option(settings::kCompressKey);
  state.ShowSplash = option(settings::kShowSplashKey);
  state.OmitExtension = option(settings::kOmitExtensionKey);
  state.ConvertUtf8 = option(settings::kConvertUtf8Key);
}

}  // namespace app
