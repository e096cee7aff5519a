/*
 * Keeps settings as registry values below one base key of the current user, with a subkey for each
 * section. Read() and Write() build the same key path through SectionKey(), so a written value is
 * found again under the same section and key. Read() turns whatever it cannot use into the
 * caller's default, while Write() reports each failure as a Status.
 */
#include "platform/win32/registry_settings_store.h"

#include <windows.h>

#include <optional>
#include <utility>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_registry.h"

namespace platform::win32 {
namespace {

// A key opened or created, closed when it goes.
struct KeyHandle {
  // Null means that there is nothing to close; copying is deleted because two owners would close
  // the same key twice.
  HKEY key = nullptr;
  KeyHandle() = default;
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  ~KeyHandle() {
    if (key != nullptr) ::RegCloseKey(key);
  }
};

}  // namespace

RegistrySettingsStore::RegistrySettingsStore() : RegistrySettingsStore(kSettingsKey) {}

RegistrySettingsStore::RegistrySettingsStore(std::string base_key)
    : base_key_(std::move(base_key)) {}

std::string RegistrySettingsStore::SectionKey(const std::string& section) const {
  // An empty section means the base key itself, without a trailing backslash.
  return section.empty() ? base_key_ : base_key_ + "\\" + section;
}

std::string RegistrySettingsStore::Read(const std::string& section, const std::string& key,
                                        const std::string& default_value) {
  const std::optional<RegistryValue> value =
      WindowsRegistry().Read(RegistryRoot::kCurrentUser, SectionKey(section), key);
  if (!value) return default_value;
  switch (value->type) {
    case RegistryValue::Type::kText:
      return value->text;
    case RegistryValue::Type::kDword:
      return std::to_string(value->dword);
    case RegistryValue::Type::kOther:
      break;
  }
  return default_value;
}

base::Status RegistrySettingsStore::Write(const std::string& section, const std::string& key,
                                          const std::string& value) {
  const std::string path = SectionKey(section);
  const auto failed = [&](LONG code) {
    const std::string where = "HKEY_CURRENT_USER\\" + path;
    return base::Status::IoError(base::IoStep::kWriteSetting, where,
                                 SystemErrorText(static_cast<unsigned long>(code)))
        .Of("설정 " + section + "/" + key, where, base::IoStep::kWriteSetting);
  };
  KeyHandle created;
  LONG result =
      ::RegCreateKeyExW(HKEY_CURRENT_USER, ToWide(path).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &created.key, nullptr);
  if (result != ERROR_SUCCESS) {
    // After a failed call the handle's content is not relied on: null keeps the destructor from
    // closing it.
    created.key = nullptr;
    return failed(result);
  }
  const std::wstring text = ToWide(value);
  // The size in bytes must fit a DWORD, including the NUL, so the length is checked before the
  // multiplication.
  if (text.size() >= MAXDWORD / sizeof(wchar_t)) return failed(ERROR_INVALID_PARAMETER);
  // REG_SZ data is counted in bytes: "ab" takes (2 + 1) * 2 = 6.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);  // with its NUL
  result = ::RegSetValueExW(created.key, ToWide(key).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(bytes));
  if (result != ERROR_SUCCESS) return failed(result);
  return base::Status::Ok();
}

}  // namespace platform::win32
