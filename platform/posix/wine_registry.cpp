#include "platform/posix/wine_registry.h"

#include <fstream>
#include <iterator>
#include <utility>

#include "platform/wine_prefix.h"
#include "platform/wine_registry_text.h"

namespace platform::posix {
namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

WineRegistry::WineRegistry() : WineRegistry(WinePrefix()) {}

WineRegistry::WineRegistry(std::string prefix) : prefix_(WithoutTrailingSlash(std::move(prefix))) {}

std::optional<RegistryValue> WineRegistry::Read(RegistryRoot root, const std::string& key,
                                                const std::string& name) {
  const char* file = root == RegistryRoot::kCurrentUser ? "/user.reg" : "/system.reg";
  const std::optional<std::string> text = ReadFile(prefix_ + file);
  if (!text) return std::nullopt;
  return FindWineRegistryValue(*text, key, name);
}

}  // namespace platform::posix
