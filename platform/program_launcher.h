#pragma once

// Starts an outside program without waiting for it.

#include <string>

#include "platform/status.h"

namespace platform {

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts `program` (found on the program search path) with `argument` as its one argument: never
  // split at blanks, never through a shell. Fails when the program cannot be started.
  virtual Status Start(const std::string& program, const std::string& argument) = 0;
};

}  // namespace platform
