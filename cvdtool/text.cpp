/*
 * Prepares texts for output and measures how wide they appear. The escaping functions differ in
 * the base function and the options they pick, while DisplayWidth decodes UTF-8 itself and asks
 * IsWide about each code point.
 */
#include "cvdtool/text.h"

#include "base/escape_text.h"

namespace cvdtool {

namespace {

bool IsWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF && cp != 0x303F) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

std::string Printable(std::string_view utf8) { return base::EscapeText(utf8, {.utf8 = true}); }

std::string PrintablePath(std::string_view utf8) { return base::MessageText(utf8); }

std::string Preview(std::span<const std::uint8_t> bytes, std::size_t max_bytes) {
  return base::EscapeText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      {.escape_quote = true, .max_bytes = max_bytes});
}

std::string NameText(std::string_view name) {
  return base::EscapeText(name, {.escape_quote = true});
}

// Decodes without validating. The bytes EA B0 80 give 0xA, then 0x2B0, then 0xAC00, which IsWide
// accepts, so they take two columns. A stray continuation byte counts as a character of its own,
// one column wide.
std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    std::size_t len = 1;
    char32_t cp = lead;
    if (lead >= 0xF0) {
      len = 4;
      cp = lead & 0x07;
    } else if (lead >= 0xE0) {
      len = 3;
      cp = lead & 0x0F;
    } else if (lead >= 0xC0) {
      len = 2;
      cp = lead & 0x1F;
    }
    // A sequence cut off by the end of the text is decoded from the bytes that remain, so nothing
    // past the end is read.
    if (i + len > utf8.size()) len = utf8.size() - i;
    for (std::size_t k = 1; k < len; ++k) {
      cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    }
    width += IsWide(cp) ? 2U : 1U;
    i += len;
  }
  return width;
}

}  // namespace cvdtool
