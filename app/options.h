#pragma once

// The four options of AppState, as the settings store keeps them.

#include <string_view>

#include "pipeline/app_state.h"
#include "platform/settings_store.h"
#include "settings/stored_names.h"

namespace app {

// A stored option is false exactly when its upper-case form is "FALSE".
bool OptionIsTrue(std::string_view stored);

// doc_set_active = false, then compress, show_splash, omit_extension and convert_utf8 from the
// stored Compress, ShowSplash, OmitExtension and ConvertUtf8 (default "True"). Reads only.
void LoadOptions(pipeline::AppState& state, platform::SettingsStore& settings);

}  // namespace app
