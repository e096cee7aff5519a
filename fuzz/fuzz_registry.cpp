// The Wine registry file reader: the whole-file parse and the single-value lookup, which must
// agree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/wine_registry_text.h"

namespace {

// Compares text and dword whatever the type, so the two readers must also agree on the member that
// the type does not use.
bool Same(const platform::RegistryValue& a, const platform::RegistryValue& b) {
  return a.type == b.type && a.text == b.text && a.dword == b.dword;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::WineRegistryTree tree = platform::ParseWineRegistry(text);
  (void)platform::FindWineRegistryValue(text, "Software\\PELRIX\\DadeVuz\\Install", "InstallDir");
  if (!tree.empty()) {
    const auto& [key, values] = *tree.begin();
    // Only the tree's first key and its first value are looked up. A key without values is asked
    // for the empty name and must give nothing, although the key itself exists.
    const std::string_view name = values.empty() ? std::string_view() : values.begin()->first;
    const std::optional<platform::RegistryValue> found =
        platform::FindWineRegistryValue(text, key, name);
    if (values.empty() ? found.has_value() : !found || !Same(*found, values.begin()->second)) {
      __builtin_trap();
    }
  }
  return 0;
}
