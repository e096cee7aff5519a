#pragma once

// Message boxes and the input box of the batch modes, on standard error and standard input (their
// status line is platform::SilentStatusLine).

#include <iosfwd>
#include <string>

#include "platform/messages.h"

namespace platform::posix {

// A message box is one line "<title>: <text>" (CR LF and CR inside the text become line ends; the
// icon adds nothing). The input box asks on the error stream and reads one line when the input is
// a terminal, an empty line taking the proposed answer and the end of the input cancelling;
// otherwise it takes the proposed answer at once. The streams belong to the caller.
class StderrMessages final : public Messages {
 public:
  StderrMessages();  // std::cerr and std::cin; a terminal when isatty(0)
  StderrMessages(std::ostream& err, std::istream& in, bool input_is_terminal);

  void Show(const std::string& text, const std::string& title, MessageIcon icon) override;
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& proposed) override;

 private:
  std::ostream& err_;
  std::istream& in_;
  bool input_is_terminal_;
};

}  // namespace platform::posix
