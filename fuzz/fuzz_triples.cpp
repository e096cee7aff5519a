// The argument text: run mode and triples. Checks the rules every result must keep.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const pipeline::RunMode mode = app::PickRunMode(text);
  // In list-file mode the path must be the text less exactly three bytes: a 10-byte input has to
  // give a 7-byte path.
  if (mode == pipeline::RunMode::kListFile && app::ListFilePath(text).size() + 3 != size) {
    __builtin_trap();
  }
  std::size_t slashes = 0;
  for (char c : text) slashes += c == '/';
  const auto triples = app::ParseTriples(text);
  // The slashes cut the text into one more field than their number, and a triple needs three
  // fields: 5 slashes allow 2 triples, not 3.
  if (triples.size() * 3 > slashes + 1) __builtin_trap();
  for (const app::Triple& t : triples) {
    if (t.title.empty() || t.path.empty()) __builtin_trap();
    for (std::string_view field : {t.title, t.path, t.description}) {
      if (field.find('/') != std::string_view::npos) __builtin_trap();
    }
  }
  return 0;
}
