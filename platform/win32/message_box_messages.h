#pragma once

// The messages of a program without a console (marvokw.exe) until its window takes over: Windows
// message boxes without an owner.

#include <string>

#include "platform/messages.h"

namespace platform::win32 {

class MessageBoxMessages final : public Messages {
 public:
  void Show(const std::string& text, const std::string& title, MessageIcon icon) override;
  // No input box exists before the window: the proposed answer is taken, as if OK were pressed.
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& proposed) override;
};

}  // namespace platform::win32
