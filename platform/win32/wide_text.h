#pragma once

// The one place where the program's UTF-8 texts meet Windows' UTF-16 ones (paths, arguments,
// registry values, console output). Conversion never fails: an invalid sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace platform::win32 {

std::wstring ToWide(std::string_view utf8);
std::string FromWide(std::wstring_view utf16);

// The system's text for an error code of GetLastError(), without its line end.
std::string SystemErrorText(unsigned long code);

}  // namespace platform::win32
