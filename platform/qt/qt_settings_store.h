#pragma once

// The settings store over QSettings: an INI file of the user, organisation and application
// "Marvok" ($XDG_CONFIG_HOME/Marvok/Marvok.ini); sections are INI groups. Needs no
// QCoreApplication.

#include <optional>
#include <string>

#include "platform/settings_store.h"

namespace platform::qt {

// Where the user's store keeps its file ($XDG_CONFIG_HOME/Marvok/Marvok.ini); finding it opens
// nothing.
std::string UserSettingsPath();

class QtSettingsStore final : public platform::SettingsStore {
 public:
  struct DefaultsOnly {};

  QtSettingsStore();
  // The store in the INI file at `file_path` instead of the user's.
  explicit QtSettingsStore(std::string file_path);
  // A store that never touches its file: every read gives the default, every write fails. For a
  // settings file that was refused at start.
  explicit QtSettingsStore(DefaultsOnly);

  std::string Read(const std::string& section, const std::string& key,
                   const std::string& default_value) override;
  base::Status Write(const std::string& section, const std::string& key,
                     const std::string& value) override;

 private:
  std::optional<std::string> file_path_;
  bool defaults_only_ = false;
};

}  // namespace platform::qt
