#include "platform/code_page_table.h"

#include <cstring>

#include "platform/utf8_sequence.h"

namespace platform {
namespace {

constexpr char kQuestion = '?';

// The UTF-8 of a BMP code point that is no surrogate.
std::string Utf8Of(char32_t code) {
  std::string out;
  PutUtf8(out, code);
  return out;
}

bool IsSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDFFF; }

// Texts on which a converter that is not one look-up per character shows it: characters that
// some code pages join with the one before (HKSCS, JIS X 0213, TSCII, Vietnamese, Hebrew, Thai),
// characters beyond U+FFFF (which some code pages hold, HKSCS and GB18030 among them), and
// invalid UTF-8, the last one cut at the end.
constexpr std::string_view kProbe =
    "\u00CA\u0304\u00CA\u030C\u00EA\u0304\u00EA\u030C"
    "\u304B\u309A\u30AB\u309A\u31F7\u309A\u00E6\u0300\u0254\u0300\u0254\u0301\u028C\u0300"
    "\u028C\u0301\u0259\u0300\u0259\u0301\u025A\u0300\u025A\u0301\u02E9\u02E5\u02E5\u02E9"
    "\u0B95\u0BCD\u0B95\u0BC6\u0B95\u0BCA\u0B9F\u0BBF\u0B9F\u0BC0"
    "a\u0300A\u0301\u01B0\u0303\u05D0\u05B7\u05E9\u05C1\u0E01\u0E31"
    "\U00010000\U0001F600\U00020000\U00020089\U0002A6D6\U000F0000\U0010FFFF"
    "\xFF\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\x80z\xEC\xA0";

}  // namespace

std::unique_ptr<const CodePageTable> CodePageTable::Make(const CharacterConverter& character,
                                                         const TextConverter& text) {
  std::unique_ptr<CodePageTable> table(new CodePageTable());
  for (char32_t code = 0; code < kEntries; ++code) {
    if (IsSurrogate(code)) continue;
    const std::string bytes = character(code, Utf8Of(code));
    const auto first = bytes.empty() ? 0u : static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1 && (code >= 0x80 || first == code)) {
      table->entries_[code] = static_cast<std::uint16_t>(first);
    } else if (bytes.size() == 2 && code >= 0x80 && first != 0) {
      table->entries_[code] =
          static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(bytes[1]));
    } else {
      return nullptr;
    }
  }
  std::string probed;
  table->ToAnsi(kProbe, probed);
  if (text(kProbe) != probed) return nullptr;
  return table;
}

void CodePageTable::ToAnsi(std::string_view utf8, std::string& ansi) const {
  const std::size_t old_size = ansi.size();
  ansi.resize(old_size + utf8.size());
  ansi.resize(old_size + ToAnsi(utf8, ansi.data() + old_size));
}

std::size_t CodePageTable::ToAnsi(std::string_view utf8, char* const out) const {
  return Convert<false>(utf8, out).size;
}

CodePageTable::Conversion CodePageTable::ToAnsiIfWellFormed(std::string_view utf8,
                                                            char* const out) const {
  return Convert<true>(utf8, out);
}

template <bool kWellFormedOnly>
CodePageTable::Conversion CodePageTable::Convert(std::string_view utf8, char* const out) const {
  // No character and no "?" takes more bytes than its UTF-8, so the output fits in as many bytes
  // as the input: each step writes at most two bytes at `w`, and w + 1 stays below the input's
  // position after the step. So `out` may be the input itself: each step reads its bytes before
  // it writes, and writes none that a later step reads.
  const auto* const in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  const std::uint16_t* const entries = entries_.data();
  std::size_t i = 0;
  std::size_t w = 0;
  bool above_ascii = false;
  const auto put = [&](std::uint16_t entry) {
    const bool two = entry > 0xFF;
    out[w] = static_cast<char>(two ? entry >> 8 : entry);
    out[w + 1] = static_cast<char>(entry & 0xFF);
    w += two ? 2 : 1;
    above_ascii = true;
  };
  while (i < size) {
    const std::uint32_t b0 = in[i];
    if (b0 < 0x80) {
      // A run of ASCII goes eight bytes at a time.
      if (i + 8 <= size && in[i + 1] < 0x80) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & 0x8080808080808080ULL) == 0) {
          std::memcpy(out + w, &word, sizeof word);
          i += 8;
          w += 8;
          continue;
        }
      }
      out[w++] = static_cast<char>(b0);
      ++i;
      continue;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && i + 2 < size) {
      const std::uint32_t b1 = in[i + 1];
      const std::uint32_t b2 = in[i + 2];
      const std::uint32_t code = (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
      // Two continuation bytes, no overlong form, no surrogate.
      if (((b1 & 0xC0) | (b2 & 0xC0) << 8) == 0x8080 && code >= 0x800 && code - 0xD800 >= 0x800) {
        put(entries[code]);
        i += 3;
        continue;
      }
    } else if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < size && (in[i + 1] & 0xC0) == 0x80) {
      put(entries[(b0 & 0x1F) << 6 | (in[i + 1] & 0x3Fu)]);
      i += 2;
      continue;
    }
    // A character beyond U+FFFF or an invalid sequence: one "?". Of these, only a character of
    // four bytes is well formed.
    const std::size_t skip = Utf8SkipLength(utf8.substr(i));
    if (kWellFormedOnly && (b0 < 0xF0 || skip < 4)) return {false, above_ascii, w};
    out[w++] = kQuestion;
    above_ascii = true;
    i += skip;
  }
  return {true, above_ascii, w};
}

}  // namespace platform
