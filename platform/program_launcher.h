#pragma once

// Starts an outside program without waiting for it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"

namespace platform {

// Variables set for the started program, on top of the process's own environment: NAME, value.
using EnvironmentVariables = std::vector<std::pair<std::string, std::string>>;

// How a started program ended: the exit status it gave, or the signal that ended it (a crash, or
// a kill). On Windows every end is an exit status; a crash gives its exception code there.
struct ProgramEnd {
  enum class Kind : std::uint8_t { kExited = 0, kSignalled = 1 };
  Kind kind = Kind::kExited;
  std::int64_t code = 0;  // the exit status, or the signal's number

  bool ok() const { return kind == Kind::kExited && code == 0; }
  bool operator==(const ProgramEnd&) const = default;
};

// Told once, on a thread of the launcher's, how a program that it started has ended. It must not
// wait for the launcher, nor for anything that waits for the launcher.
using ProgramEnded = std::function<void(const ProgramEnd&)>;

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // Starts `program` (a path, or a name found on the program search path) with `arguments`, each
  // one word as given: never split at blanks, never through a shell. `environment` adds to the
  // process's environment and replaces variables of the same name. Fails with kNotFound when no
  // such program exists, with kToolFailed when it cannot be started otherwise.
  virtual base::Status Start(const std::string& program, const std::vector<std::string>& arguments,
                             const EnvironmentVariables& environment) = 0;
  // Starts the program as Start() does and tells `ended` how it ends. A launcher that keeps no
  // children starts it as Start() does and never tells.
  virtual base::Status StartWatched(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const EnvironmentVariables& environment,
                                    const ProgramEnded& ended) {
    (void)ended;
    return Start(program, arguments, environment);
  }
  // Waits until every program started here has ended, at most `limit`; true when none is left
  // running. A launcher that keeps no children has none to wait for.
  virtual bool WaitForPrograms(std::chrono::milliseconds limit) {
    (void)limit;
    return true;
  }
};

}  // namespace platform
