#pragma once

// Reading registry values as text: the one reader behind the start-up check's directory value and
// the about box's system information entries. Header-only standard C++ over the Registry and
// CodePage interfaces, so every folder that may use the interfaces may use it.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/registry.h"

namespace platform {

// A value as text, with the type it was stored with.
struct RegistryText {
  RegistryValue::Type type = RegistryValue::Type::kOther;
  // kText: the text as stored; kDword: the number in decimal; kOther: empty.
  std::string text;
};

// The value `name` under `key` as text; nothing when the root's file, the key or the value is
// missing.
inline std::optional<RegistryText> ReadRegistryText(Registry& registry, RegistryRoot root,
                                                    const std::string& key,
                                                    const std::string& name) {
  const std::optional<RegistryValue> value = registry.Read(root, key, name);
  if (!value) return std::nullopt;
  RegistryText read{value->type, {}};
  switch (value->type) {
    case RegistryValue::Type::kText:
      read.text = value->text;
      break;
    case RegistryValue::Type::kDword:
      read.text = std::to_string(value->dword);
      break;
    case RegistryValue::Type::kOther:
      break;
  }
  return read;
}

// A text value is usable when its ANSI form and a terminating NUL fit this buffer.
inline constexpr std::size_t kValueBufferBytes = 1'024;
inline constexpr std::size_t kMaxUtf8CharacterBytes = 4;

// The text of the text value `name` under `key`, or `default_text` when the key or value is
// missing, the value is not a text, or its ANSI form does not fit kValueBufferBytes with its NUL.
// One NUL at the end of the text is dropped.
inline std::string ReadRegistryString(Registry& registry, const CodePage& code_page,
                                      RegistryRoot root, const std::string& key,
                                      const std::string& name, const std::string& default_text) {
  std::optional<RegistryText> value = ReadRegistryText(registry, root, key, name);
  if (!value || value->type != RegistryValue::Type::kText) return default_text;
  std::string text = std::move(value->text);
  if (!text.empty() && text.back() == '\0') text.pop_back();
  // Every character, one to four UTF-8 bytes, takes at least one ANSI byte in a code page that
  // keeps ASCII as single bytes: a longer text cannot fit, and is refused before any conversion.
  if (text.size() / kMaxUtf8CharacterBytes + 1 > kValueBufferBytes) return default_text;
  if (code_page.ToAnsi(text).size() + 1 > kValueBufferBytes) return default_text;
  return text;
}

}  // namespace platform
