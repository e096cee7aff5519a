// The words of the command line, as wmain receives them.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system_services.h"
#include "platform/win32/wide_text.h"

namespace platform {

std::vector<std::string> ArgumentWords(int argc, NativeArgument* argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(win32::FromWide(argv[i]));
  return words;
}

}  // namespace platform
