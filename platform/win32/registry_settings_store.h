#pragma once

// The settings store in the registry of the user: each section is the key
// HKEY_CURRENT_USER\Software\Marvok\<section>, each setting a text value (REG_SZ) in it.

#include <string>

#include "platform/settings_store.h"

namespace platform::win32 {

inline constexpr char kSettingsKey[] = "Software\\Marvok";

class RegistrySettingsStore final : public SettingsStore {
 public:
  RegistrySettingsStore();  // under kSettingsKey
  // The store under another key of HKEY_CURRENT_USER ("Software\\MarvokTest-12").
  explicit RegistrySettingsStore(std::string base_key);

  // Opens the section's key for reading only: a missing key or value gives the default and
  // creates nothing. A value stored as a number (REG_DWORD) reads as its decimal text, one of
  // any other type as missing.
  std::string Read(const std::string& section, const std::string& key,
                   const std::string& default_value) override;
  // Creates the section's key when missing and stores the value as REG_SZ.
  base::Status Write(const std::string& section, const std::string& key,
                     const std::string& value) override;

 private:
  std::string SectionKey(const std::string& section) const;

  std::string base_key_;
};

}  // namespace platform::win32
