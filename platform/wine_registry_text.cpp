#include "platform/wine_registry_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/utf8_sequence.h"
#include "platform/windows_path.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>(FoldCase(c) - 'a' + 10);
}

// Builds UTF-8 from UTF-16 code units (escapes) and raw bytes, pairing surrogates; a surrogate
// without its partner becomes U+FFFD.
class TextBuilder {
 public:
  void Unit(std::uint32_t unit) {
    if (unit >= 0xDC00 && unit <= 0xDFFF && high_ != 0) {
      PutUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      return;
    }
    FlushHigh();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      PutUtf8(out_, 0xFFFD);
    } else {
      PutUtf8(out_, unit);
    }
  }
  void Byte(char c) {
    FlushHigh();
    out_ += c;
  }
  std::string Take() {
    FlushHigh();
    return std::move(out_);
  }

 private:
  void FlushHigh() {
    if (high_ != 0) PutUtf8(out_, 0xFFFD);
    high_ = 0;
  }
  std::string out_;
  std::uint32_t high_ = 0;
};

// Reads an escaped text from `line` at `pos` up to the unescaped `end` character, which it
// consumes. Escapes: \\ \" \a \b \e \f \n \r \t \v, \x with up to four hex digits (a UTF-16 code
// unit), \ with up to three octal digits (\0 is NUL); any other escaped character stands for
// itself. Gives nothing when `end` is missing.
std::optional<std::string> ReadEscaped(std::string_view line, std::size_t& pos, char end) {
  TextBuilder text;
  while (pos < line.size()) {
    const char c = line[pos++];
    if (c == end) return text.Take();
    if (c != '\\') {
      text.Byte(c);
      continue;
    }
    if (pos == line.size()) break;
    const char e = line[pos++];
    switch (e) {
      case 'a':
        text.Unit('\a');
        break;
      case 'b':
        text.Unit('\b');
        break;
      case 'e':
        text.Unit(0x1B);
        break;
      case 'f':
        text.Unit('\f');
        break;
      case 'n':
        text.Unit('\n');
        break;
      case 'r':
        text.Unit('\r');
        break;
      case 't':
        text.Unit('\t');
        break;
      case 'v':
        text.Unit('\v');
        break;
      case 'x': {
        std::uint32_t unit = 0;
        int digits = 0;
        while (digits < 4 && pos < line.size() && IsHexDigit(line[pos])) {
          unit = unit * 16 + HexValue(line[pos++]);
          ++digits;
        }
        if (digits == 0) {
          text.Byte('x');
        } else {
          text.Unit(unit);
        }
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          auto unit = static_cast<std::uint32_t>(e - '0');
          for (int digits = 1;
               digits < 3 && pos < line.size() && line[pos] >= '0' && line[pos] <= '7'; ++digits) {
            unit = unit * 8 + static_cast<std::uint32_t>(line[pos++] - '0');
          }
          text.Unit(unit);
        } else {
          text.Byte(e);
        }
    }
  }
  return std::nullopt;
}

bool StartsWith(std::string_view text, std::size_t pos, std::string_view start) {
  return text.substr(pos, start.size()) == start;
}

// The data after "=" of a value line; nothing when the form is not one a registry file holds.
std::optional<RegistryValue> ReadData(std::string_view line, std::size_t pos) {
  RegistryValue value;
  if (pos < line.size() && line[pos] == '"') {
    ++pos;
  } else if (StartsWith(line, pos, "str(2):\"")) {
    pos += 8;  // expandable text, returned unexpanded
  } else if (StartsWith(line, pos, "dword:")) {
    pos += 6;
    std::uint32_t number = 0;
    int digits = 0;
    while (digits < 8 && pos < line.size() && IsHexDigit(line[pos])) {
      number = number * 16 + HexValue(line[pos++]);
      ++digits;
    }
    if (digits > 0) {
      value.type = RegistryValue::Type::kDword;
      value.dword = number;
    }
    return value;
  } else if (StartsWith(line, pos, "hex") || StartsWith(line, pos, "str(")) {
    return value;  // binary, multi-text and the other typed forms: present, not usable
  } else {
    return std::nullopt;
  }
  std::optional<std::string> text = ReadEscaped(line, pos, '"');
  if (!text) return std::nullopt;
  value.type = RegistryValue::Type::kText;
  value.text = std::move(*text);
  return value;
}

// Walks the logical lines of a registry file: physical lines without their CR LF or LF, a line that
// ends in an odd number of "\" joined with the next one (that "\" and the next line's leading
// blanks dropped). `on_key` receives each key's folded path and says whether its values are
// wanted; `on_value` receives the folded name and the value of each wanted value line.
template <typename OnKey, typename OnValue>
void Scan(std::string_view text, OnKey on_key, OnValue on_value) {
  std::size_t next = 0;
  std::string joined;
  const auto physical = [&]() -> std::string_view {
    const std::size_t end = text.find('\n', next);
    std::string_view line = text.substr(next, end == std::string_view::npos ? end : end - next);
    next = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  const auto continued = [](std::string_view line) {
    std::size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') ++backslashes;
    return backslashes % 2 == 1;
  };
  const auto logical = [&]() -> std::string_view {
    std::string_view line = physical();
    if (!continued(line) || next > text.size()) return line;
    joined.assign(line.substr(0, line.size() - 1));
    while (next <= text.size()) {
      std::string_view more = physical();
      more.remove_prefix(std::min(more.find_first_not_of(" \t"), more.size()));
      if (!continued(more) || next > text.size()) {
        joined.append(more);
        break;
      }
      joined.append(more.substr(0, more.size() - 1));
    }
    return joined;
  };

  if (next > text.size()) return;
  std::string_view header = logical();
  while (!header.empty() && (header.back() == ' ' || header.back() == '\t')) {
    header.remove_suffix(1);
  }
  if (header != kHeader) return;
  bool wanted = false;
  while (next <= text.size()) {
    const std::string_view line = logical();
    if (line.empty()) continue;
    if (line[0] == '[') {
      std::size_t pos = 1;
      std::optional<std::string> key = ReadEscaped(line, pos, ']');
      wanted = key && on_key(FoldCase(*key));
      continue;
    }
    if (!wanted || (line[0] != '"' && line[0] != '@')) continue;  // ";;" and "#" lines included
    std::size_t pos = 1;
    std::optional<std::string> name;
    if (line[0] == '@') {
      name.emplace();
    } else {
      name = ReadEscaped(line, pos, '"');
    }
    if (!name || pos >= line.size() || line[pos] != '=') continue;
    std::optional<RegistryValue> value = ReadData(line, pos + 1);
    if (value) on_value(FoldCase(*name), std::move(*value));
  }
}

}  // namespace

WineRegistryTree ParseWineRegistry(std::string_view file_text) {
  WineRegistryTree tree;
  WineRegistryKey* current = nullptr;
  Scan(
      file_text,
      [&](std::string key) {
        current = &tree[std::move(key)];
        return true;
      },
      [&](std::string name, RegistryValue value) {
        (*current)[std::move(name)] = std::move(value);
      });
  return tree;
}

std::optional<RegistryValue> FindWineRegistryValue(std::string_view file_text, std::string_view key,
                                                   std::string_view name) {
  const std::string folded_key = FoldCase(key);
  const std::string folded_name = FoldCase(name);
  std::optional<RegistryValue> found;
  Scan(
      file_text, [&](const std::string& k) { return k == folded_key; },
      [&](const std::string& n, RegistryValue value) {
        if (n == folded_name) found = std::move(value);  // a later line wins, as in the tree
      });
  return found;
}

}  // namespace platform
