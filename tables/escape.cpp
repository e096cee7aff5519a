/*
 * Copies text byte by byte, letting harmless bytes through and spelling out the rest. EscapeText
 * decides which bytes pass; AppendEscaped picks the short or the hexadecimal form for the others.
 */
#include "tables/escape.h"

#include <algorithm>
#include <cstdint>

namespace tables {

namespace {

void AppendHex(std::string& out, std::uint8_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

void AppendEscaped(std::string& out, std::uint8_t c, bool c_escapes) {
  if (c_escapes) {
    switch (c) {
      case '\r':
        out += "\\r";
        return;
      case '\n':
        out += "\\n";
        return;
      case '\t':
        out += "\\t";
        return;
      case '\0':
        out += "\\0";
        return;
      case '\\':
        out += "\\\\";
        return;
      default:
        break;
    }
  }
  out += "\\x";
  AppendHex(out, c);
}

}  // namespace

std::string EscapeText(std::string_view bytes, const EscapeOptions& options) {
  // The limit counts input bytes, not the longer escaped output.
  const std::size_t n = std::min(bytes.size(), options.max_bytes);
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Plain char may be signed; unsigned, 0x9B compares as 155 and its high half indexes kHex
    // within range.
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    const std::uint8_t next = i + 1 < n ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
    // U+0080 to U+009F, as UTF-8.
    const bool c1_control = options.utf8 && c == 0xC2 && next >= 0x80 && next <= 0x9F;
    const bool passes =
        (c >= 0x20 && c < 0x7F && c != '\\') || (options.utf8 && c >= 0x80 && !c1_control);
    // Must come before `passes`, because a quote is printable and would go out bare.
    if (c == '"' && options.escape_quote) {
      out += "\\\"";
    } else if (passes) {
      out += bytes[i];
    } else if (c1_control) {
      out += "\\u00";
      AppendHex(out, next);
      ++i;
    } else {
      AppendEscaped(out, c, options.c_escapes);
    }
  }
  if (bytes.size() > n) out += "...";
  return out;
}

}  // namespace tables
