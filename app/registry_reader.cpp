/*
 * Reads a registry text and falls back to the caller's default unless the value is usable.
 */
#include "app/registry_reader.h"

#include <optional>

namespace app {

std::string ReadRegistryString(platform::Registry& registry, const platform::CodePage& code_page,
                               platform::RegistryRoot root, const std::string& key,
                               const std::string& name, const std::string& default_text) {
  const std::optional<platform::RegistryValue> value = registry.Read(root, key, name);
  if (!value || value->type != platform::RegistryValue::Type::kText) return default_text;
  std::string text = value->text;
  if (!text.empty() && text.back() == '\0') text.pop_back();
  // The size is counted in ANSI bytes, with 1 added for the NUL: 1,023 bytes fit, 1,024 give the
  // default.
  if (code_page.ToAnsi(text).size() + 1 > kValueBufferBytes) return default_text;
  return text;
}

}  // namespace app
