#pragma once

// The registry, read only, from the text files of a Wine prefix: HKEY_CURRENT_USER is
// <prefix>/user.reg and HKEY_LOCAL_MACHINE <prefix>/system.reg.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace platform::posix {

// The values of one key by value name, and the keys of one file by path ("\" between the names,
// relative to the file's root). Names are folded to lower case; the default value "@" is named "".
using WineRegistryKey = std::map<std::string, RegistryValue>;
using WineRegistryTree = std::map<std::string, WineRegistryKey>;

// Every key and value of a registry file's text. A text without the "WINE REGISTRY Version 2"
// header line gives nothing; lines that cannot be read are skipped. Texts come out in UTF-8.
WineRegistryTree ParseWineRegistry(std::string_view file_text);

// One value of a registry file's text, looked up without building the whole tree. Key path and
// value name compare case-insensitively; "" names the default value.
std::optional<RegistryValue> FindWineRegistryValue(std::string_view file_text, std::string_view key,
                                                   std::string_view name);

// $WINEPREFIX when set and not empty, else $HOME/.wine.
std::string WinePrefix();

// A directory in Windows form ("C:\Program Files\PELRIX\DadeVuz", "\" or "/" between the names) as
// a path under <prefix>/dosdevices/c:, each name matched case-insensitively among its parent's
// entries where it does not match exactly. Any other text is a Linux path and comes back unchanged.
std::string ResolveWindowsPath(const std::string& prefix, const std::string& text);

class WineRegistry final : public Registry {
 public:
  WineRegistry();  // over WinePrefix()
  explicit WineRegistry(std::string prefix);

  // Reads the root's file on every call: the registry belongs to other programs and may change.
  std::optional<RegistryValue> Read(RegistryRoot root, const std::string& key,
                                    const std::string& name) override;

  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;
};

}  // namespace platform::posix
