#pragma once

// A code page's bytes for every character of the Basic Multilingual Plane, made once from the
// system's own converter, and the conversion of UTF-8 text through it: one look-up per character,
// at memory speed, for documents. It gives the bytes the code page's ToAnsi() gives (one "?" for
// each character the code page lacks, for each character beyond U+FFFF and for each invalid UTF-8
// sequence, as platform/code_page.h says), for code pages whose characters fit its shape: each
// BMP character one byte or two, the first of two not 0x00, ASCII as itself, and no character
// whose bytes depend on its neighbours. The table is immutable, so threads may share it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CodePageTable {
 public:
  // The bytes the system's converter gives for one character alone (`utf8` is its UTF-8, `code`
  // its code point): "?" when the code page lacks it, empty when the converter fails.
  using CharacterConverter = std::function<std::string(char32_t code, std::string_view utf8)>;
  // The code page's conversion of a whole text, as ToAnsi() does it.
  using TextConverter = std::function<std::string(std::string_view utf8)>;

  // The table of every BMP character's bytes as `character` gives them; null when a character's
  // bytes do not fit the table, or when `text` converts some texts whose characters combine or
  // lie beyond U+FFFF otherwise than the table would.
  static std::unique_ptr<const CodePageTable> Make(const CharacterConverter& character,
                                                   const TextConverter& text);

  // Appends `utf8` converted to `ansi`.
  void ToAnsi(std::string_view utf8, std::string& ansi) const;
  // Writes `utf8` converted at `ansi`, which has room for utf8.size() bytes and may be where
  // `utf8` is, converting it in place; returns the count of bytes written.
  std::size_t ToAnsi(std::string_view utf8, char* ansi) const;

  // What ToAnsiIfWellFormed() made.
  struct Conversion {
    // All of `utf8` was well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF,
    // no sequence cut at its end); else the conversion stopped at the first sequence that was not.
    bool well_formed = true;
    // A character above U+007F was converted: in place, the bytes written differ from those read.
    bool above_ascii = false;
    std::size_t size = 0;  // the bytes written
  };
  // The check that a text is UTF-8 and its conversion, in one pass: as ToAnsi(utf8, ansi), but
  // stopping at the first sequence that is not well formed.
  Conversion ToAnsiIfWellFormed(std::string_view utf8, char* ansi) const;

 private:
  CodePageTable() : entries_(kEntries) {}
  template <bool kWellFormedOnly>
  Conversion Convert(std::string_view utf8, char* ansi) const;

  static constexpr std::size_t kEntries = 0x10000;
  // One per code point: below 0x100 the one byte; from 0x100 two bytes, the first in the high
  // half. Surrogates' entries are unused: their UTF-8 forms are invalid.
  std::vector<std::uint16_t> entries_;
};

}  // namespace platform
