#include "platform/wine_prefix.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/windows_path.h"

namespace platform {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && *prefix != '\0') return WithoutTrailingSlash(prefix);
  const char* home = std::getenv("HOME");
  return WithoutTrailingSlash(home != nullptr ? home : "") + "/.wine";
}

std::string ResolveWindowsPath(FileSystem& files, const std::string& prefix,
                               const std::string& text) {
  if (!IsWindowsPath(text)) return text;
  std::string path = WithoutTrailingSlash(prefix) + "/dosdevices/" + FoldCase(text[0]) + ":";
  std::size_t pos = 2;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\\/", pos), text.size());
    const std::string name = text.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty()) continue;
    std::string candidate = path + "/" + name;
    if (!files.Exists(candidate)) {
      const Result<std::vector<std::string>> entries = files.ListDirectory(path);
      if (entries.ok()) {
        const std::string folded = FoldCase(name);
        const auto match = std::find_if(entries->begin(), entries->end(), [&](const auto& entry) {
          return FoldCase(entry) == folded;
        });
        if (match != entries->end()) candidate = path + "/" + *match;
      }
    }
    path = std::move(candidate);
  }
  return path;
}

}  // namespace platform
