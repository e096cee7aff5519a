#pragma once

// Starts outside programs with posix_spawnp: no shell, no waiting.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/program_launcher.h"

namespace platform::posix {

// Collects each program it started as soon as it ends: a small thread per program waits for it
// (waitpid on its id), so finished programs do not linger as zombies. Only its own children are
// collected: a waitpid(-1) or SIGCHLD handling would take the exit status of children that other
// parts of the process wait for. A program still running when the launcher goes is still
// collected; the process does not wait for it at exit.
class SpawnLauncher final : public ProgramLauncher {
 public:
  SpawnLauncher();

  base::Status Start(const std::string& program, const std::vector<std::string>& arguments,
                     const EnvironmentVariables& environment) override;
  // `ended` is told on the thread that waits for the program, before the program stops counting
  // as running: once WaitForPrograms() has returned true, every end has been told.
  base::Status StartWatched(const std::string& program, const std::vector<std::string>& arguments,
                            const EnvironmentVariables& environment,
                            const ProgramEnded& ended) override;
  bool WaitForPrograms(std::chrono::milliseconds limit) override;

  // How many of the started programs are still running.
  std::size_t RunningPrograms();

 private:
  // Shared with the threads that wait for the programs, which may outlive the launcher.
  struct Children {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;
  };
  std::shared_ptr<Children> children_;
};

}  // namespace platform::posix
