#include "app/list_file_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace app::list_file {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The bytes of the first character of a UTF-8 text (one for a stray continuation byte).
std::size_t FirstCharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size());
}

Record OfKind(Record::Kind kind) {
  Record record;
  record.kind = kind;
  return record;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto b0 = static_cast<std::uint8_t>(bytes[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      if (b0 == 0xE0) low = 0xA0;   // no overlong forms
      if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      if (b0 == 0xF0) low = 0x90;   // no overlong forms
      if (b0 == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    if (n - i < length) return false;
    const auto b1 = static_cast<std::uint8_t>(bytes[i + 1]);
    if (b1 < low || b1 > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      const auto b = static_cast<std::uint8_t>(bytes[i + k]);
      if (b < 0x80 || b > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

std::string DecodeText(std::string_view bytes, const platform::CodePage& code_page) {
  if (IsValidUtf8(bytes)) {
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    return std::string(bytes);
  }
  return code_page.FromAnsi(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\r') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::vector<Record> ParseRecords(const std::vector<std::string>& lines) {
  std::vector<Record> records;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::string& line = lines[i++];
    if (line.starts_with('#')) {
      Record set = OfKind(Record::Kind::kDocumentSet);
      set.name = TrimSpaces(std::string_view(line).substr(1));
      if (set.name.empty() || i == lines.size()) {
        records.push_back(OfKind(Record::Kind::kBadDocumentSet));
        break;
      }
      // The second line loses its first character, whatever it is.
      const std::string& desc_line = lines[i++];
      set.description =
          TrimSpaces(std::string_view(desc_line).substr(FirstCharacterLength(desc_line)));
      if (set.description.empty()) {
        records.push_back(OfKind(Record::Kind::kBadDocumentSet));
        break;
      }
      records.push_back(std::move(set));
      continue;
    }
    if (line.empty()) break;

    if (i == lines.size()) break;  // no path line: the entry is dropped
    Record entry = OfKind(Record::Kind::kEntry);
    entry.title = line;
    entry.path = lines[i++];
    if (i == lines.size()) {
      entry.kind = Record::Kind::kCutShortEntry;
      records.push_back(std::move(entry));
      break;
    }
    entry.description = lines[i++];
    records.push_back(std::move(entry));
  }
  return records;
}

}  // namespace app::list_file
