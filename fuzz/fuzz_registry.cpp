// The Wine registry file reader: the whole-file parse and the single-value lookup.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/posix/wine_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::posix::WineRegistryTree tree = platform::posix::ParseWineRegistry(text);
  (void)platform::posix::FindWineRegistryValue(text, "Software\\PELRIX\\DadeVuz\\Install",
                                               "InstallDir");
  if (!tree.empty()) {
    const auto& [key, values] = *tree.begin();
    const std::string_view name = values.empty() ? std::string_view() : values.begin()->first;
    (void)platform::posix::FindWineRegistryValue(text, key, name);
  }
  return 0;
}
