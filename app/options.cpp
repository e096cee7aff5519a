/*
 * Fills the option fields of the state from the settings store, reading each as text and judging
 * it by one rule.
 */
#include "app/options.h"

#include <cctype>
#include <string>

namespace app {

bool OptionIsTrue(std::string_view stored) {
  std::string upper(stored);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Anything but that word counts as true: "0" and an empty text leave the option on.
  return upper != "FALSE";
}

void LoadOptions(pipeline::AppState& state, platform::SettingsStore& settings) {
  state.doc_set_active = false;
  const std::string section(settings::kOptionSection);
  auto option = [&](std::string_view key) {
    return OptionIsTrue(settings.Read(section, std::string(key), "True"));
  };
  state.compress = option(settings::kCompressKey);
  state.show_splash = option(settings::kShowSplashKey);
  state.omit_extension = option(settings::kOmitExtensionKey);
  state.convert_utf8 = option(settings::kConvertUtf8Key);
}

}  // namespace app
