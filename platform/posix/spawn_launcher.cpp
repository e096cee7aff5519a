#include "platform/posix/spawn_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform::posix {

Status SpawnLauncher::Start(const std::string& program, const std::string& argument) {
  Reap();
  std::string program_word = program;
  std::string argument_word = argument;
  char* argv[] = {program_word.data(), argument_word.data(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0)
    return Status::ToolFailed("cannot start " + program + ": " + std::strerror(error));
  running_.push_back(pid);
  return Status::Ok();
}

std::size_t SpawnLauncher::Reap() {
  std::erase_if(running_, [](pid_t pid) {
    int status = 0;
    pid_t result;
    do {
      result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    return result != 0;  // ended and collected, or no longer our child
  });
  return running_.size();
}

}  // namespace platform::posix
