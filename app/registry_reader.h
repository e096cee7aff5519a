#pragma once

// Reading one text value from the registry, as start-up needs it.

#include <cstddef>
#include <string>

#include "platform/code_page.h"
#include "platform/registry.h"

namespace app {

// A text value is usable when its ANSI form and a terminating NUL fit this buffer.
inline constexpr std::size_t kValueBufferBytes = 1'024;

// The text of the value `name` under `key`, or `default_text` when the key or value is missing,
// the value is not a text, or its ANSI form does not fit kValueBufferBytes with its NUL. One NUL at
// the end of the text is dropped.
std::string ReadRegistryString(platform::Registry& registry, const platform::CodePage& code_page,
                               platform::RegistryRoot root, const std::string& key,
                               const std::string& name, const std::string& default_text);

}  // namespace app
