#pragma once

// Conversion between the program's UTF-8 texts and the system ANSI code page in which table texts
// are stored. Conversion never fails: a character the code page cannot hold becomes one "?".

#include <string>
#include <string_view>

namespace platform {

class CodePage {
 public:
  virtual ~CodePage() = default;
  // UTF-8 in, ANSI bytes out; each invalid UTF-8 sequence also becomes one "?".
  virtual std::string ToAnsi(std::string_view utf8) const = 0;
  // ANSI bytes in, UTF-8 out; each undecodable byte sequence becomes one "?".
  virtual std::string FromAnsi(std::string_view ansi) const = 0;
};

}  // namespace platform
