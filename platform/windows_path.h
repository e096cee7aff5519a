#pragma once

// Paths in Windows form, as the registry of the PC manager names them.

#include <string_view>

namespace platform {

// A drive letter, a colon, then the end or a "\" or "/": "C:\Program Files", "c:", "D:/x".
inline bool IsWindowsPath(std::string_view text) {
  const bool letter = text.size() >= 2 &&
                      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  if (!letter || text[1] != ':') return false;
  return text.size() == 2 || text[2] == '\\' || text[2] == '/';
}

}  // namespace platform
