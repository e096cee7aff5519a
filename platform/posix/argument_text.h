#pragma once

// The argument text: the words after the program name joined with single spaces.

#include <string>

namespace platform::posix {

std::string ArgumentText(int argc, char** argv);

}  // namespace platform::posix
