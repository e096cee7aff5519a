#pragma once

// The Windows registry, read only, through RegOpenKeyExW and RegQueryValueExW.

#include <optional>
#include <string>

#include "platform/registry.h"

namespace platform::win32 {

// Reads the program's own view of the registry (a 32-bit build on 64-bit Windows sees the 32-bit
// HKEY_LOCAL_MACHINE\Software). REG_SZ and REG_EXPAND_SZ (unexpanded) are texts without their
// terminating NUL, REG_DWORD a number, anything else kOther. Key paths use "\".
class WindowsRegistry final : public Registry {
 public:
  std::optional<RegistryValue> Read(RegistryRoot root, const std::string& key,
                                    const std::string& name) override;
};

}  // namespace platform::win32
