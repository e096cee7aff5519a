#pragma once

// The Windows registry, read only (on Linux, the registry files of the Wine prefix).

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class RegistryRoot { kCurrentUser, kLocalMachine };

struct RegistryValue {
  enum class Type { kText, kDword, kOther };
  Type type = Type::kOther;
  std::string text;         // kText: UTF-8, without a terminating NUL
  std::uint32_t dword = 0;  // kDword
};

class Registry {
 public:
  virtual ~Registry() = default;
  // The value, or nothing when the root's file, the key or the value is missing. Key paths use "\"
  // and, like value names, compare case-insensitively.
  virtual std::optional<RegistryValue> Read(RegistryRoot root, const std::string& key,
                                            const std::string& name) = 0;
};

}  // namespace platform
