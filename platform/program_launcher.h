#pragma once

// Starts an outside program without waiting for it.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"

namespace platform {

// Variables set for the started program, on top of the process's own environment: NAME, value.
using EnvironmentVariables = std::vector<std::pair<std::string, std::string>>;

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts `program` (a path, or a name found on the program search path) with `arguments`, each
  // one word as given: never split at blanks, never through a shell. `environment` adds to the
  // process's environment and replaces variables of the same name. Fails with kNotFound when no
  // such program exists, with kToolFailed when it cannot be started otherwise.
  virtual base::Status Start(const std::string& program, const std::vector<std::string>& arguments,
                             const EnvironmentVariables& environment) = 0;
  // Waits until every program started here has ended, at most `limit`; true when none is left
  // running. A launcher that keeps no children has none to wait for.
  virtual bool WaitForPrograms(std::chrono::milliseconds limit) {
    (void)limit;
    return true;
  }
};

}  // namespace platform
