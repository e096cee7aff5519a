#pragma once

// The ANSI code page of Windows (the system's, GetACP()), through WideCharToMultiByte and
// MultiByteToWideChar. The rules are the POSIX IconvCodePage's: one "?" for each character the code
// page cannot hold (a character beyond U+FFFF, two UTF-16 units, is still one "?"), one "?" for
// each invalid UTF-8 sequence, and one "?" for each byte that begins no character of the code page.
// The object keeps no state between conversions, so threads may share it; its document table is
// made once, at the first call.

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace platform::win32 {

class WindowsCodePage final : public CodePage {
 public:
  WindowsCodePage();  // the system's ANSI code page
  // A code page by its number (949, 1252, 65001, ...), whichever the system's is. One that the
  // system does not have is kUnknownEncoding; it still converts, ASCII only.
  explicit WindowsCodePage(unsigned code_page);

  std::string ToAnsi(std::string_view utf8) const override;
  std::string FromAnsi(std::string_view ansi) const override;
  std::string Name() const override;  // "CP949"
  CodePageFault Fault() const override { return fault_; }
  const CodePageTable* DocumentTable() const override;

  unsigned code_page() const { return code_page_; }

 private:
  // How the code page's bytes are decoded.
  enum class Decoding {
    kAsciiOnly,  // a code page that the system lacks or that does not keep ASCII
    kUtf8,       // CP_UTF8: checked as UTF-8, each invalid sequence one "?"
    kByPieces,   // single and double byte code pages: one "?" per byte that begins no character
    kWhole,      // any other: as the system decodes it
  };

  // The bytes of the character that begins at `pos`: two for a lead byte with a byte after it.
  std::size_t CharacterLength(std::string_view ansi, std::size_t pos) const;
  // Appends the UTF-16 of `bytes` and returns true, or returns false, appending nothing, when a
  // byte there begins no character.
  bool Decode(std::string_view bytes, std::wstring& out) const;
  std::string Encode(std::wstring_view utf16) const;
  std::unique_ptr<const CodePageTable> MakeTable() const;

  unsigned code_page_ = 0;
  CodePageFault fault_ = CodePageFault::kNone;
  Decoding decoding_ = Decoding::kAsciiOnly;
  bool holds_supplementary_ = false;  // characters beyond U+FFFF have a form in the code page
  bool ascii_compatible_ = true;      // the 128 ASCII characters are themselves
  unsigned long encode_flags_ = 0;    // WC_NO_BEST_FIT_CHARS where the code page takes it
  bool default_char_ = false;         // "?" given as the default character
  std::array<bool, 256> lead_byte_{};
  mutable std::once_flag table_made_;
  mutable std::unique_ptr<const CodePageTable> table_;  // null until made, or when none fits
};

}  // namespace platform::win32
