#pragma once

// The settings store over QSettings: an INI file of the user, organisation and application
// "Marvok" ($XDG_CONFIG_HOME/Marvok/Marvok.ini); sections are INI groups. Needs no
// QCoreApplication.

#include <optional>
#include <string>

#include "platform/settings_store.h"

namespace platform::qt {

class QtSettingsStore final : public platform::SettingsStore {
 public:
  QtSettingsStore();
  // The store in the INI file at `file_path` instead of the user's.
  explicit QtSettingsStore(std::string file_path);

  std::string Read(const std::string& section, const std::string& key,
                   const std::string& default_value) override;
  Status Write(const std::string& section, const std::string& key,
               const std::string& value) override;

 private:
  std::optional<std::string> file_path_;
};

}  // namespace platform::qt
