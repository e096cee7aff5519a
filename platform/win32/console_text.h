#pragma once

// Text on the standard handles of Windows: a console takes UTF-16 (WriteConsoleW, ReadConsoleW), a
// file or a pipe takes the UTF-8 bytes unchanged.

#include <array>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace platform::win32 {

enum class StandardStream { kOutput, kError };

// Writes `utf8` to the process's standard output or error: as UTF-16 when the handle is a console,
// else the bytes unchanged. What the C runtime holds for the stream is written first, so the two
// keep their order. False when the handle is missing or a write fails.
bool WriteText(StandardStream stream, std::string_view utf8);

// A stream buffer that writes what it is given through WriteText(): std::cout and std::cerr take
// UTF-8 text with it. It writes when its buffer is full, when the stream is flushed (std::cerr
// after every output) and when it is destroyed.
class StandardStreamBuffer final : public std::streambuf {
 public:
  explicit StandardStreamBuffer(StandardStream stream);
  StandardStreamBuffer(const StandardStreamBuffer&) = delete;
  StandardStreamBuffer& operator=(const StandardStreamBuffer&) = delete;
  ~StandardStreamBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes the buffer out, keeping a UTF-8 sequence that is not complete yet for the next write.
  bool WriteOut();
  StandardStream stream_;
  std::array<char, 4096> buffer_{};
};

// True when standard input is a console.
bool InputIsConsole();

// One line typed at the console, without its line end, as UTF-8; nothing at the end of the input.
std::optional<std::string> ReadConsoleLine();

}  // namespace platform::win32
