#pragma once

// Modal message boxes and the input box (a window in interactive mode, standard error and standard
// input in the batch modes), and the status line of the main window.

#include <string>

namespace platform {

// The titles that the program's message boxes carry.
inline constexpr char kApplicationTitle[] = "Marvok";
inline constexpr char kErrorTitle[] = "에러 발생";

enum class MessageIcon { kNone, kStop, kWarning, kInformation };

class Messages {
 public:
  virtual ~Messages() = default;
  // Shows `text` with an OK button and waits until it is closed.
  virtual void Show(const std::string& text, const std::string& title, MessageIcon icon) = 0;
  // Asks for a text; returns the answer, or the empty text when cancelled.
  virtual std::string InputBox(const std::string& prompt, const std::string& title,
                               const std::string& proposed) = 0;
};

class StatusLine {
 public:
  virtual ~StatusLine() = default;
  // Shows `text` at once, even while the caller keeps the event loop waiting.
  virtual void ShowStatus(const std::string& text) = 0;
};

// The status line of the batch modes, which show no status.
class SilentStatusLine final : public StatusLine {
 public:
  void ShowStatus(const std::string&) override {}
};

}  // namespace platform
