#pragma once

// Paths and names in Windows form, as the registry of the PC manager gives them.

#include <string>
#include <string_view>

namespace platform {

// A drive letter, a colon, then the end or a "\" or "/": "C:\Program Files", "c:", "D:/x".
inline bool IsWindowsPath(std::string_view text) {
  const bool letter = text.size() >= 2 &&
                      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
  if (!letter || text[1] != ':') return false;
  return text.size() == 2 || text[2] == '\\' || text[2] == '/';
}

// Windows compares the names of files and registry keys without regard to case; here only the
// ASCII letters fold, as in the registry files that Wine writes.
inline char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

}  // namespace platform
