#pragma once

// Bytes read from a table file, made fit for a message or a terminal: whatever could move the
// cursor, forge a line or hide a byte is shown as an escape, so a hostile file cannot put control
// sequences into what the user sees. The one escaper of the reader and of cvdtool.

#include <cstddef>
#include <string>
#include <string_view>

namespace tables {

struct EscapeOptions {
  // \r, \n, \t, \0 and \\ for those bytes; otherwise they are \xNN like every other escaped byte.
  bool c_escapes = true;
  // " as \", for text shown between quotes.
  bool escape_quote = false;
  // The bytes are UTF-8 text: bytes from 0x80 pass, except the C1 controls U+0080 to U+009F, which
  // terminals obey as well (U+009B opens a sequence) and which become \u0080 to \u009F. Otherwise
  // every byte from 0x7F is \xNN.
  bool utf8 = false;
  // At most this many bytes are shown, then "..." when more follow.
  std::size_t max_bytes = std::string_view::npos;
};

// Printable ASCII other than the backslash (and, with escape_quote, the quote) passes unchanged;
// every other byte is escaped as `options` says, 0x7F always as \x7F.
std::string EscapeText(std::string_view bytes, const EscapeOptions& options = {});

}  // namespace tables
