#include "platform/posix/stderr_messages.h"

#include <unistd.h>

#include <iostream>

namespace platform::posix {
namespace {

// A box without a title of its own shows the application title.
std::string TitleOrApplication(const std::string& title) {
  return title.empty() ? std::string(kApplicationTitle) : title;
}

std::string WithLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

}  // namespace

StderrMessages::StderrMessages() : StderrMessages(std::cerr, std::cin, ::isatty(0) == 1) {}

StderrMessages::StderrMessages(std::ostream& err, std::istream& in, bool input_is_terminal)
    : err_(err), in_(in), input_is_terminal_(input_is_terminal) {}

void StderrMessages::Show(const std::string& text, const std::string& title, MessageIcon) {
  err_ << TitleOrApplication(title) << ": " << WithLineEnds(text) << '\n';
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
