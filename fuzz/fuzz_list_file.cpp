// The list file: decoding, lines and records. Checks the rules every result must keep.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/list_file_format.h"

namespace {

// Bytes past ASCII become "?", so a decoded text is always valid UTF-8.
class AsciiCodePage : public platform::CodePage {
 public:
  std::string ToAnsi(std::string_view utf8) const override { return std::string(utf8); }
  std::string FromAnsi(std::string_view ansi) const override {
    std::string text(ansi);
    for (char& c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return text;
  }
};

bool HasOuterSpace(const std::string& text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using app::list_file::Record;
  const AsciiCodePage code_page;
  const std::string text = app::list_file::DecodeText(
      std::string_view(reinterpret_cast<const char*>(data), size), code_page);
  if (!app::list_file::IsValidUtf8(text)) __builtin_trap();

  const auto lines = app::list_file::SplitLines(text);
  for (const std::string& line : lines) {
    if (line.find('\r') != std::string::npos) __builtin_trap();
  }
  const auto records = app::list_file::ParseRecords(lines);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    const bool last = i + 1 == records.size();
    switch (r.kind) {
      case Record::Kind::kDocumentSet:
        if (r.name.empty() || r.description.empty()) __builtin_trap();
        if (HasOuterSpace(r.name) || HasOuterSpace(r.description)) __builtin_trap();
        // Dropping the description line's first character keeps whole characters.
        if (!app::list_file::IsValidUtf8(r.description)) __builtin_trap();
        break;
      case Record::Kind::kBadDocumentSet:
      case Record::Kind::kCutShortEntry:
        if (!last) __builtin_trap();
        break;
      case Record::Kind::kEntry:
        if (r.title.empty() || r.title.front() == '#') __builtin_trap();
        break;
    }
  }
  return 0;
}
