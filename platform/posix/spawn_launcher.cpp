/*
 * Starts programs and follows each to its end on a detached thread. StartWatched() builds the
 * argument and environment arrays, spawns the program, counts it as running and hands its id to
 * the thread, which waits, tells the callback, lowers the count and wakes WaitForPrograms(). The
 * count and its mutex live in a shared block, so a thread can finish its work after the launcher
 * is gone.
 */
#include "platform/posix/spawn_launcher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform::posix {

namespace {

// The process's environment with `extra` added; a variable of the same name is replaced.
std::vector<std::string> EnvironmentWith(const EnvironmentVariables& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // An entry without "=" counts as a name in full.
    const std::string_view name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(extra.begin(), extra.end(),
                                      [&](const auto& variable) { return variable.first == name; });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
  return entries;
}

// Pointers into `words` for an argv or envp, ended by a null pointer. `words` must outlive them.
std::vector<char*> NullTerminated(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// How waitpid's `status` says the program ended.
ProgramEnd EndOf(int status) {
  // A program that returns 3 gives kExited with 3; one ended by SIGKILL gives kSignalled with 9.
  if (WIFSIGNALED(status)) return {ProgramEnd::Kind::kSignalled, WTERMSIG(status)};
  return {ProgramEnd::Kind::kExited, WEXITSTATUS(status)};
}

}  // namespace

SpawnLauncher::SpawnLauncher() : children_(std::make_shared<Children>()) {}

base::Status SpawnLauncher::Start(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const EnvironmentVariables& environment) {
  return StartWatched(program, arguments, environment, {});
}

base::Status SpawnLauncher::StartWatched(const std::string& program,
                                         const std::vector<std::string>& arguments,
                                         const EnvironmentVariables& environment,
                                         const ProgramEnded& ended) {
  // By convention the first argument is the program itself. `words` and `variables` must stay
  // unchanged from here to the spawn, as the pointer arrays point into their strings.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = NullTerminated(words);
  std::vector<std::string> variables;
  std::vector<char*> envp;
  if (!environment.empty()) {
    variables = EnvironmentWith(environment);
    envp = NullTerminated(variables);
  }
  pid_t pid = 0;
  // The error comes back as the result, not in errno. A name without a slash is looked up in PATH.
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(),
                                   environment.empty() ? environ : envp.data());
  if (error != 0) {
    const base::StatusCode code =
        error == ENOENT ? base::StatusCode::kNotFound : base::StatusCode::kToolFailed;
    return base::Status::Io(code, base::IoStep::kStart, program, base::IoProblem::kSystem,
                            std::strerror(error));
  }
  {
    const std::lock_guard lock(children_->mutex);
    // Counted before the thread exists, so the count cannot be lowered first, and a wait right
    // after the start sees the program.
    ++children_->running;
  }
  // Captures copies and the shared block, never `this`, which may be gone by the time the program
  // ends.
  auto collect = [children = children_, pid, ended] {
    int status = 0;
    pid_t result;
    do {
      result = ::waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    // Told before the program stops counting as running, so that a wait for the programs also
    // waits for the telling.
    if (result == pid && ended) ended(EndOf(status));
    {
      const std::lock_guard lock(children->mutex);
      // Lowered even when waitpid failed and no end was told, so the program does not count as
      // running forever.
      --children->running;
    }
    children->ended.notify_all();
  };
  try {
    std::thread(collect).detach();
  } catch (const std::system_error&) {
    collect();  // no thread to be had: wait here rather than leave a zombie
  }
  return base::Status::Ok();
}

bool SpawnLauncher::WaitForPrograms(std::chrono::milliseconds limit) {
  std::unique_lock lock(children_->mutex);
  // Returns true at once when nothing runs, and false if programs are still running when `limit`
  // has passed.
  return children_->ended.wait_for(lock, limit, [this] { return children_->running == 0; });
}

std::size_t SpawnLauncher::RunningPrograms() {
  const std::lock_guard lock(children_->mutex);
  return children_->running;
}

}  // namespace platform::posix
