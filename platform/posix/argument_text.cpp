/*
 * Joins argv from index 1; without arguments the text is empty, and quoting is lost.
 */
#include "platform/posix/argument_text.h"

namespace platform::posix {

std::string ArgumentText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

}  // namespace platform::posix
