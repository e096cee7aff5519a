/*
 * Sends UTF-8 text to the process's standard handles and reads typed lines back as UTF-8. Output
 * collected by StandardStreamBuffer goes through WriteText(), which looks the handle up on every
 * call and picks the console or the byte path. The buffer has two ways out: overflow() holds back
 * an unfinished last character, while sync() writes everything. Both empty the buffer even when
 * the write fails, so failed text is not tried again.
 */
#include "platform/win32/console_text.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// A console takes at most this many UTF-16 units a call on some versions of Windows.
constexpr std::size_t kConsolePiece = std::size_t{8} * 1024;

// GetConsoleMode succeeds only on console handles, so its failure is what marks a file or a pipe.
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

bool WriteToConsole(HANDLE console, std::string_view utf8) {
  const std::wstring text = ToWide(utf8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    // With 10000 units the pieces are 8192 and 1808; if unit 8191 is a high surrogate, the first
    // piece ends one unit earlier.
    std::size_t end = std::min(text.size(), pos + kConsolePiece);
    // A surrogate pair stays in one piece.
    if (end < text.size() && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    DWORD written = 0;
    if (::WriteConsoleW(console, text.data() + pos, static_cast<DWORD>(end - pos), &written,
                        nullptr) == 0 ||
        written == 0) {
      return false;
    }
    // Advances by what the console took, not by what was offered, so a partial write resumes where
    // it stopped.
    pos += written;
  }
  return true;
}

bool WriteToFile(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), INT_MAX));
    DWORD written = 0;
    if (::WriteFile(file, bytes.data(), size, &written, nullptr) == 0 || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool WriteText(StandardStream stream, std::string_view utf8) {
  // Text still held by the C runtime would otherwise appear after this text, which bypasses that
  // buffer.
  std::fflush(stream == StandardStream::kOutput ? stdout : stderr);
  const HANDLE handle =
      ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  return IsConsole(handle) ? WriteToConsole(handle, utf8) : WriteToFile(handle, utf8);
}

StandardStreamBuffer::StandardStreamBuffer(StandardStream stream) : stream_(stream) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardStreamBuffer::~StandardStreamBuffer() { (void)sync(); }

StandardStreamBuffer::int_type StandardStreamBuffer::overflow(int_type c) {
  if (!WriteOut()) return traits_type::eof();
  // Called with eof there is no character to store; not_eof() turns it into a value that does not
  // read as failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int StandardStreamBuffer::sync() {
  // A flush writes everything, an unfinished sequence too: it is shown as it stands.
  const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  const bool written = pending.empty() || WriteText(stream_, pending);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written ? 0 : -1;
}

bool StandardStreamBuffer::WriteOut() {
  std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  // The last sequence may go on in the next output: a console must get whole characters.
  std::size_t keep = 0;
  // An unfinished sequence has at most three bytes. If the buffer ends in E2 82, back = 1 finds a
  // continuation byte and back = 2 finds a lead byte of length 3, so keep becomes 2.
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, pending.size()); ++back) {
    const auto c = static_cast<unsigned char>(pending[pending.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) keep = back;
    break;
  }
  const bool written = WriteText(stream_, pending.substr(0, pending.size() - keep));
  // The kept bytes move to the front, and pbump() then puts the next character right behind them.
  std::copy(pending.end() - static_cast<std::ptrdiff_t>(keep), pending.end(), buffer_.begin());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  pbump(static_cast<int>(keep));
  return written;
}

bool InputIsConsole() { return IsConsole(::GetStdHandle(STD_INPUT_HANDLE)); }

std::optional<std::string> ReadConsoleLine() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  std::wstring line;
  while (true) {
    wchar_t buffer[256];
    DWORD read = 0;
    if (::ReadConsoleW(input, buffer, static_cast<DWORD>(std::size(buffer)), &read, nullptr) == 0 ||
        read == 0) {
      // Text read before a failure or the end of input still counts as a line; nothing is returned
      // only when there is none.
      if (line.empty()) return std::nullopt;
      break;
    }
    line.append(buffer, read);
    if (line.back() == L'\n') break;
  }
  // Ctrl+Z at the start of a line ends the console's input.
  if (!line.empty() && line.front() == L'\x1A') return std::nullopt;
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
  // Converted only once the line is whole, since a surrogate pair may be split between two reads.
  return FromWide(line);
}

}  // namespace platform::win32
