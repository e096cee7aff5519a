/*
 * Shows messages as modal Windows boxes with an OK button, and answers input requests with the
 * proposed text without showing anything.
 */
#include "platform/win32/message_box_messages.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

UINT IconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kStop:
      return MB_ICONERROR;
    case MessageIcon::kWarning:
      return MB_ICONWARNING;
    case MessageIcon::kInformation:
      return MB_ICONINFORMATION;
    case MessageIcon::kNone:
      break;
  }
  // Zero adds no bits to the style, so kNone gives a box without an icon.
  return 0;
}

}  // namespace

// MessageBoxW returns only after the box is closed, so the calling thread waits here.
void MessageBoxMessages::Show(const std::string& text, const std::string& title, MessageIcon icon) {
  ::MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(title).c_str(),
                MB_OK | MB_SETFOREGROUND | IconStyle(icon));
}

std::string MessageBoxMessages::InputBox(const std::string&, const std::string&,
                                         const std::string& proposed) {
  return proposed;
}

}  // namespace platform::win32
