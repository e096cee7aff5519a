#pragma once

// Text on the standard handles of Windows: a console takes UTF-16 (WriteConsoleW, ReadConsoleW), a
// file or a pipe takes the UTF-8 bytes unchanged.

#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

enum class StandardStream { kOutput, kError };

// Writes `utf8` to the process's standard output or error: as UTF-16 when the handle is a console,
// else the bytes unchanged. What the C runtime holds for the stream is written first, so the two
// keep their order. False when the handle is missing or a write fails.
bool WriteText(StandardStream stream, std::string_view utf8);

// True when standard input is a console.
bool InputIsConsole();

// One line typed at the console, without its line end, as UTF-8; nothing at the end of the input.
std::optional<std::string> ReadConsoleLine();

}  // namespace platform::win32
