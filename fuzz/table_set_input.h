#pragma once

// A fuzz input taken for a set of table files: cut at the first two "\n====\n" into DOCPARTS.CVD,
// DOCS.CVD and (when a third part is there) DOCSET.CVD, written into a directory of this process.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

// A new directory under the temporary directory, made once per process.
inline const std::string& TableDirectory() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-tables-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

// Writes the input's tables into TableDirectory() and removes those it does not hold.
inline void WriteTableSet(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kCut = "\n====\n";
  constexpr const char* kNames[] = {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  bool more = true;
  for (int i = 0; i < 3; ++i) {
    const std::string path = TableDirectory() + "/" + kNames[i];
    std::filesystem::remove(path);
    if (!more) continue;
    const std::size_t at = i < 2 ? rest.find(kCut) : std::string_view::npos;
    const std::string_view part = rest.substr(0, at);
    std::ofstream(path, std::ios::binary)
        .write(part.data(), static_cast<std::streamsize>(part.size()));
    more = at != std::string_view::npos;
    if (more) rest.remove_prefix(at + kCut.size());
  }
}

}  // namespace fuzz
