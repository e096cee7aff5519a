#pragma once

// The registry, read only, from the text files of a Wine prefix: HKEY_CURRENT_USER is
// <prefix>/user.reg and HKEY_LOCAL_MACHINE <prefix>/system.reg. The text itself is read by
// platform/wine_registry_text.h; the prefix and its paths are platform/wine_prefix.h.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace platform::posix {

// A registry file larger than this counts as missing.
inline constexpr std::uint64_t kMaxRegistryFileBytes = std::uint64_t{256} << 20;

// A root's file counts as missing unless it is a regular file within kMaxRegistryFileBytes.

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
