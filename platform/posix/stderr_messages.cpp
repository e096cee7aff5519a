#include "platform/posix/stderr_messages.h"

#include <unistd.h>

#include <iostream>
#include <string_view>

#include "platform/escape_text.h"

namespace platform::posix {
namespace {

// A box without a title of its own shows the application title.
std::string TitleOrApplication(const std::string& title) {
  return title.empty() ? std::string(kApplicationTitle) : title;
}

// The text's line ends (CR LF, CR, LF) as line ends, and every other control character escaped,
// so that no text can move the cursor or send the terminal a command.
std::string WithLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    out += MessageText(std::string_view(text).substr(start, i - start));
    if (i == text.size()) break;
    out += '\n';
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return out;
}

}  // namespace

StderrMessages::StderrMessages() : StderrMessages(std::cerr, std::cin, ::isatty(0) == 1) {}

StderrMessages::StderrMessages(std::ostream& err, std::istream& in, bool input_is_terminal)
    : err_(err), in_(in), input_is_terminal_(input_is_terminal) {}

void StderrMessages::Show(const std::string& text, const std::string& title, MessageIcon) {
  err_ << WithLineEnds(TitleOrApplication(title)) << ": " << WithLineEnds(text) << '\n';
  err_.flush();
}

std::string StderrMessages::InputBox(const std::string& prompt, const std::string& title,
                                     const std::string& proposed) {
  if (!input_is_terminal_) return proposed;
  err_ << TitleOrApplication(title) << ": " << WithLineEnds(prompt) << " [" << proposed << "] ";
  err_.flush();
  std::string line;
  if (!std::getline(in_, line)) return std::string();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.empty() ? proposed : line;
}

}  // namespace platform::posix
