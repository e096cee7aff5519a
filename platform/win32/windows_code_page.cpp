#include "platform/win32/windows_code_page.h"

#include <windows.h>

#include <algorithm>
#include <climits>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// Input goes to the system in pieces of at most this many bytes or UTF-16 units, which keeps every
// length within an int.
constexpr std::size_t kMaxPiece = std::size_t{1} << 20;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The UTF-16 of `utf8`, with one '?' for each invalid sequence (the longest start of a sequence
// that could still have begun a character, at least one byte) and, unless `keep_supplementary`,
// one '?' for each character beyond U+FFFF, which no other code page of Windows holds.
std::wstring Utf16Of(std::string_view utf8, bool keep_supplementary) {
  std::wstring out;
  out.reserve(utf8.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += L'?';
      ++i;
      continue;
    }
    std::size_t k = 1;
    for (; k < length && i + k < utf8.size(); ++k) {
      const unsigned char c = byte(i + k);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) break;
      code = (code << 6) | (c & 0x3Fu);
    }
    i += k;
    if (k == length && code < 0x10000) {
      out += static_cast<wchar_t>(code);
    } else if (k == length && keep_supplementary) {
      code -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += L'?';
    }
  }
  return out;
}

std::wstring Utf16OfAscii(std::string_view ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace

WindowsCodePage::WindowsCodePage() : WindowsCodePage(::GetACP()) {}

WindowsCodePage::WindowsCodePage(unsigned code_page) : code_page_(code_page) {
  CPINFOEXW info{};
  if (::GetCPInfoExW(code_page, 0, &info) == 0) {
    fault_ = CodePageFault::kUnknownEncoding;
    return;
  }
  // Some code pages take no flags and no default character (UTF-8, GB18030, ISO-2022, ...).
  encode_flags_ = WC_NO_BEST_FIT_CHARS;
  default_char_ = true;
  const wchar_t probe = L'A';
  if (::WideCharToMultiByte(code_page, encode_flags_, &probe, 1, nullptr, 0, "?", nullptr) == 0) {
    encode_flags_ = 0;
    default_char_ = false;
  }
  if (code_page == CP_UTF8) {
    decoding_ = Decoding::kUtf8;
    holds_supplementary_ = true;
  } else if (info.MaxCharSize <= 2 &&
             ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, "A", 1, nullptr, 0) == 1) {
    decoding_ = Decoding::kByPieces;
    for (int i = 0; i + 1 < MAX_LEADBYTES && (info.LeadByte[i] != 0 || info.LeadByte[i + 1] != 0);
         i += 2) {
      for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) {
        lead_byte_[static_cast<std::size_t>(b)] = true;
      }
    }
  } else {
    decoding_ = Decoding::kWhole;
    holds_supplementary_ = code_page == 54936;
  }

  // Refused unless printable ASCII converts to itself, both ways.
  std::string printable;
  for (char c = ' '; c < 0x7F; ++c) printable += c;
  std::wstring decoded;
  if (Encode(Utf16OfAscii(printable)) != printable || !Decode(printable, decoded) ||
      decoded != Utf16OfAscii(printable)) {
    fault_ = CodePageFault::kNotAscii;
    decoding_ = Decoding::kAsciiOnly;
    return;
  }
  std::string ascii(128, '\0');
  for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<char>(i);
  decoded.clear();
  ascii_compatible_ = Encode(Utf16OfAscii(ascii)) == ascii && Decode(ascii, decoded) &&
                      decoded == Utf16OfAscii(ascii);
}

std::string WindowsCodePage::Name() const { return "CP" + std::to_string(code_page_); }

std::size_t WindowsCodePage::CharacterLength(std::string_view ansi, std::size_t pos) const {
  return lead_byte_[static_cast<unsigned char>(ansi[pos])] && pos + 1 < ansi.size() ? 2 : 1;
}

bool WindowsCodePage::Decode(std::string_view bytes, std::wstring& out) const {
  if (bytes.empty()) return true;
  const DWORD flags = decoding_ == Decoding::kWhole ? 0 : MB_ERR_INVALID_CHARS;
  const int size = static_cast<int>(bytes.size());
  const std::size_t old_size = out.size();
  // No byte of these code pages gives more than two UTF-16 units.
  out.resize(old_size + bytes.size() * 2);
  const int length =
      ::MultiByteToWideChar(code_page_, flags, bytes.data(), size, out.data() + old_size, size * 2);
  out.resize(old_size + static_cast<std::size_t>(std::max(length, 0)));
  return length > 0;
}

std::string WindowsCodePage::Encode(std::wstring_view utf16) const {
  std::string out;
  const char* default_char = default_char_ ? "?" : nullptr;
  std::size_t pos = 0;
  while (pos < utf16.size()) {
    std::size_t end = std::min(utf16.size(), pos + kMaxPiece);
    // A surrogate pair stays in one piece.
    if (end < utf16.size() && utf16[end - 1] >= 0xD800 && utf16[end - 1] <= 0xDBFF) --end;
    const wchar_t* piece = utf16.data() + pos;
    const int units = static_cast<int>(end - pos);
    const int length = ::WideCharToMultiByte(code_page_, encode_flags_, piece, units, nullptr, 0,
                                             default_char, nullptr);
    if (length <= 0) {
      out.append(end - pos, '?');  // not expected: the text is valid UTF-16
    } else {
      const std::size_t old_size = out.size();
      out.resize(old_size + static_cast<std::size_t>(length));
      ::WideCharToMultiByte(code_page_, encode_flags_, piece, units, out.data() + old_size, length,
                            default_char, nullptr);
    }
    pos = end;
  }
  return out;
}

const CodePageTable* WindowsCodePage::DocumentTable() const {
  std::call_once(table_made_, [this] { table_ = MakeTable(); });
  return table_.get();
}

std::unique_ptr<const CodePageTable> WindowsCodePage::MakeTable() const {
  // The single and double byte code pages, which hold no character beyond U+FFFF.
  if (fault_ != CodePageFault::kNone || decoding_ != Decoding::kByPieces || !ascii_compatible_ ||
      holds_supplementary_ || !default_char_) {
    return nullptr;
  }
  return CodePageTable::Make(
      [this](char32_t code, std::string_view) {
        const auto unit = static_cast<wchar_t>(code);
        return Encode(std::wstring_view(&unit, 1));
      },
      [this](std::string_view text) { return ToAnsi(text); });
}

std::string WindowsCodePage::ToAnsi(std::string_view utf8) const {
  if (ascii_compatible_ && IsAscii(utf8)) return std::string(utf8);
  const std::wstring utf16 = Utf16Of(utf8, holds_supplementary_);
  if (decoding_ == Decoding::kAsciiOnly) {
    std::string out(utf16.size(), '?');
    for (std::size_t i = 0; i < utf16.size(); ++i) {
      if (utf16[i] < 0x80) out[i] = static_cast<char>(utf16[i]);
    }
    return out;
  }
  return Encode(utf16);
}

std::string WindowsCodePage::FromAnsi(std::string_view ansi) const {
  if (ascii_compatible_ && IsAscii(ansi)) return std::string(ansi);
  switch (decoding_) {
    case Decoding::kAsciiOnly: {
      std::string out(ansi);
      for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
      }
      return out;
    }
    case Decoding::kUtf8:
      return FromWide(Utf16Of(ansi, true));
    case Decoding::kWhole: {
      std::wstring utf16;
      for (std::size_t pos = 0; pos < ansi.size(); pos += kMaxPiece) {
        if (!Decode(ansi.substr(pos, kMaxPiece), utf16)) utf16 += L'?';
      }
      return FromWide(utf16);
    }
    case Decoding::kByPieces:
      break;
  }
  // The text goes to the system in pieces that end between characters. A piece with a byte that
  // begins no character is tried again in pieces a quarter as long, down to the one character,
  // which becomes "?"; decoding goes on at the next byte, and the pieces grow again, doubling
  // with each piece decoded whole. Finding a bad byte costs about as much as the text since the
  // one before, so the whole stays linear.
  std::wstring utf16;
  utf16.reserve(ansi.size());
  std::size_t pos = 0;
  std::size_t piece = kMaxPiece;
  while (pos < ansi.size()) {
    std::size_t end = pos;
    while (end < ansi.size() && end - pos < piece) end += CharacterLength(ansi, end);
    if (Decode(ansi.substr(pos, end - pos), utf16)) {
      pos = end;
      piece = std::min(piece * 2, kMaxPiece);
    } else if (end - pos > CharacterLength(ansi, pos)) {
      piece = std::max<std::size_t>((end - pos) / 4, 1);
    } else {
      utf16 += L'?';
      ++pos;  // a lead byte whose trail byte is no trail: the trail byte is read again
      piece = 1;
    }
  }
  return FromWide(utf16);
}

}  // namespace platform::win32
