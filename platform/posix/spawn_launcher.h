#pragma once

// Starts outside programs with posix_spawnp: no shell, no waiting.

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/program_launcher.h"

namespace platform::posix {

// Keeps the ids of the programs it started and, at each Start, collects those that have ended
// (waitpid on each of them with WNOHANG), so finished programs do not linger as zombies. Only its
// own children are collected: a waitpid(-1) or SIGCHLD handling would take the exit status of
// children that other parts of the process wait for.
class SpawnLauncher final : public ProgramLauncher {
 public:
  Status Start(const std::string& program, const std::vector<std::string>& arguments,
               const EnvironmentVariables& environment) override;

  // Collects the started programs that have ended; gives how many are still running.
  std::size_t Reap();

 private:
  std::vector<pid_t> running_;
};

}  // namespace platform::posix
