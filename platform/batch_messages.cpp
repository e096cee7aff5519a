#include "platform/batch_messages.h"

#include <istream>
#include <ostream>
#include <utility>

#include "base/escape_text.h"

namespace platform {
namespace {

// A box without a title of its own shows the application title. A title is one line.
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
    out += base::MessageText(std::string_view(text).substr(start, i - start));
    if (i == text.size()) break;
    out += '\n';
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return out;
}

}  // namespace

BatchMessages::BatchMessages(Write write, ReadLine read_line, bool input_is_interactive)
    : write_(std::move(write)),
      read_line_(std::move(read_line)),
      input_is_interactive_(input_is_interactive) {}

BatchMessages::BatchMessages(std::ostream& err, std::istream& in, bool input_is_interactive)
    : BatchMessages(
          [&err](std::string_view text) {
            err << text;
            err.flush();
          },
          [&in]() -> std::optional<std::string> {
            std::string line;
            if (!std::getline(in, line)) return std::nullopt;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
          },
          input_is_interactive) {}

void BatchMessages::Show(const std::string& text, const std::string& title, MessageIcon) {
  write_(base::MessageText(TitleOrApplication(title)) + ": " + WithLineEnds(text) + "\n");
}

std::string BatchMessages::InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& proposed) {
  if (!input_is_interactive_) return proposed;
  write_(base::MessageText(TitleOrApplication(title)) + ": " + WithLineEnds(prompt) + " [" +
         base::MessageText(proposed) + "] ");
  const std::optional<std::string> line = read_line_();
  if (!line) return std::string();
  return line->empty() ? proposed : *line;
}

}  // namespace platform
