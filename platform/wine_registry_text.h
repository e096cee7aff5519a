#pragma once

// Wine's registry files as text: the keys and values of user.reg and system.reg. Standard C++ only,
// so the parser runs wherever the text comes from (the registry adapter, tests, the fuzz target).

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace platform {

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

}  // namespace platform
