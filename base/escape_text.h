#pragma once

// Bytes from outside (a table file, a list file, a file name, an environment variable) made fit
// for a message or a terminal: whatever could move the cursor, forge a line or hide a byte is
// shown as an escape, so a hostile input cannot put control sequences into what the user sees.
// The one escaper of the table reader, cvdtool and the program's messages. Standard C++ only,
// header-only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

struct EscapeOptions {
  // \r, \n, \t, \0 and \\ for those bytes; otherwise they are \xNN like every other escaped byte.
  bool c_escapes = true;
  // " as \", for text shown between quotes.
  bool escape_quote = false;
  // The bytes are UTF-8 text: bytes from 0x80 pass, except the C1 controls U+0080 to U+009F, which
  // terminals obey as well (U+009B opens a sequence) and which become \u0080 to \u009F. Otherwise
  // every byte from 0x7F is \xNN.
  bool utf8 = false;
  // A backslash passes unchanged (Windows paths in messages); otherwise it is escaped.
  bool backslash_passes = false;
  // At most this many bytes are shown, then "..." when more follow.
  std::size_t max_bytes = std::string_view::npos;
};

// Printable ASCII other than the backslash (and, with escape_quote, the quote) passes unchanged;
// every other byte is escaped as `options` says, 0x7F always as \x7F.
inline std::string EscapeText(std::string_view bytes, const EscapeOptions& options = {});

// A UTF-8 text from outside, as the program's messages show it: controls escaped, backslashes
// and every other character unchanged.
inline std::string MessageText(std::string_view utf8) {
  return EscapeText(utf8, {.utf8 = true, .backslash_passes = true});
}

namespace escape_detail {

inline void AppendHex(std::string& out, std::uint8_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

inline void AppendEscaped(std::string& out, std::uint8_t c, bool c_escapes) {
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

}  // namespace escape_detail

inline std::string EscapeText(std::string_view bytes, const EscapeOptions& options) {
  const std::size_t n = std::min(bytes.size(), options.max_bytes);
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint8_t>(bytes[i]);
    const std::uint8_t next = i + 1 < n ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
    // U+0080 to U+009F, as UTF-8.
    const bool c1_control = options.utf8 && c == 0xC2 && next >= 0x80 && next <= 0x9F;
    const bool passes = (c >= 0x20 && c < 0x7F && (c != '\\' || options.backslash_passes)) ||
                        (options.utf8 && c >= 0x80 && !c1_control);
    if (c == '"' && options.escape_quote) {
      out += "\\\"";
    } else if (passes) {
      out += bytes[i];
    } else if (c1_control) {
      out += "\\u00";
      escape_detail::AppendHex(out, next);
      ++i;
    } else {
      escape_detail::AppendEscaped(out, c, options.c_escapes);
    }
  }
  if (bytes.size() > n) out += "...";
  return out;
}

}  // namespace base
