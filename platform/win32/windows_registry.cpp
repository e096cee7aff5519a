/*
 * Reads one registry value per call: it opens the key, fetches the raw bytes into a growing buffer
 * and converts them by type. No key stays open between calls. A key or value that cannot be read
 * for whatever reason gives nullopt, so callers cannot tell a missing one from a refused one.
 */
#include "platform/win32/windows_registry.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Closes the key when it goes.
class OpenKey {
 public:
  OpenKey(HKEY root, const std::wstring& path) {
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key_) != ERROR_SUCCESS) {
      // A null key marks the failure for Read() and keeps the destructor from closing anything.
      key_ = nullptr;
    }
  }
  ~OpenKey() {
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<RegistryValue> WindowsRegistry::Read(RegistryRoot root, const std::string& key,
                                                   const std::string& name) {
  const OpenKey open(root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE,
                     ToWide(key));
  if (open.get() == nullptr) return std::nullopt;
  const std::wstring value_name = ToWide(name);
  std::vector<BYTE> data(256);
  DWORD type = REG_NONE;
  LONG result = ERROR_MORE_DATA;
  // The value may grow between the calls; ask again with the size the last one gave.
  for (int attempt = 0; attempt < 8 && result == ERROR_MORE_DATA; ++attempt) {
    // `size` goes in as the buffer's capacity and comes back as the value's length. For 300 bytes
    // the first call fails with 256, the buffer grows to 302, and the second call trims it to 300.
    auto size = static_cast<DWORD>(data.size());
    result = ::RegQueryValueExW(open.get(), value_name.c_str(), nullptr, &type, data.data(), &size);
    if (result == ERROR_MORE_DATA) {
      data.resize(static_cast<std::size_t>(size) + sizeof(wchar_t));
    } else {
      data.resize(size);
    }
  }
  // Also reached with ERROR_MORE_DATA when the value outgrew the buffer in all eight attempts.
  if (result != ERROR_SUCCESS) return std::nullopt;
  RegistryValue value;
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // Whole characters are counted, so an odd last byte is dropped: 7 bytes give 3 characters.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    // Stored text need not end in a NUL, so one is removed only if present.
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    value.type = RegistryValue::Type::kText;
    value.text = FromWide(text);
  } else if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD number = 0;
    std::memcpy(&number, data.data(), sizeof number);
    value.type = RegistryValue::Type::kDword;
    value.dword = number;
  } else {
    // A REG_DWORD whose data is not exactly four bytes ends up here too.
    value.type = RegistryValue::Type::kOther;
  }
  return value;
}

}  // namespace platform::win32
