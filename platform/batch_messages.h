#pragma once

// Message boxes and the input box of the batch modes, on standard error and standard input (their
// status line is platform::SilentStatusLine). The same on every system; only the writing and the
// reading of a line are the system's.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/messages.h"

namespace platform {

// A message box is one line "<title>: <text>" (CR LF and CR inside the text become line ends,
// other control characters are escaped; the icon adds nothing). The input box asks on the error
// stream and reads one line when the input is interactive (a terminal, a console), an empty line
// taking the proposed answer and the end of the input cancelling; otherwise it takes the proposed
// answer at once.
class BatchMessages final : public Messages {
 public:
  using Write = std::function<void(std::string_view)>;
  // One line without its line end; nothing at the end of the input.
  using ReadLine = std::function<std::optional<std::string>()>;

  BatchMessages(Write write, ReadLine read_line, bool input_is_interactive);
  // The text goes to `err`, the lines come from `in` (a CR before the LF is dropped). The streams
  // belong to the caller.
  BatchMessages(std::ostream& err, std::istream& in, bool input_is_interactive);

  void Show(const std::string& text, const std::string& title, MessageIcon icon) override;
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& proposed) override;

 private:
  Write write_;
  ReadLine read_line_;
  bool input_is_interactive_;
};

}  // namespace platform
