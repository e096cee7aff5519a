#pragma once

// Per-user program settings: text values addressed by section and key, under the application
// "Marvok".

#include <string>

#include "base/status.h"

namespace platform {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored text, or `default_value` when the entry is missing. Never writes.
  virtual std::string Read(const std::string& section, const std::string& key,
                           const std::string& default_value) = 0;
  virtual base::Status Write(const std::string& section, const std::string& key,
                             const std::string& value) = 0;
};

}  // namespace platform
