#pragma once

// The four options of AppState, as the settings store keeps them.

#include <string_view>

#include "pipeline/app_state.h"
#include "platform/settings_store.h"
#include "settings/stored_names.h"

namespace app {

// A stored option is false exactly when its upper-case form is "FALSE".
bool OptionIsTrue(std::string_view stored);

// DocSetActive = false, then Compress, ShowSplash, OmitExtension and ConvertUtf8 from the store
// (default "True"). Reads only.
void LoadOptions(pipeline::AppState& state, platform::SettingsStore& settings);

}  // namespace app
