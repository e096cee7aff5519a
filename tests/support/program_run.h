#pragma once

// Runs a real program as a user would from a shell, for the end-to-end tests: in a folder of its
// choosing, standard input from /dev/null, standard output and error into files, and no
// environment but the one it is given. POSIX only.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace test_support {

struct ProgramRun {
  int exit_status = -1;  // -1 when a signal ended the program
  int signal = 0;
  std::string out;  // empty when standard output went with standard error
  std::string err;
};

struct ProgramStart {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> environment;           // NAME=value: all that the program gets
  std::string dir;                                // where it runs
  std::string output_dir;                         // where stdout.txt and stderr.txt are written
  bool output_with_errors = true;                 // standard output into stderr.txt too
  unsigned hang_seconds = 0;                      // an alarm ends a longer run (0: none)
  std::function<void()> prepare_child = nullptr;  // run in the child just before exec
};

// The variables passed on from the test's own environment, as NAME=value: PATH and the
// sanitizers' options.
inline std::vector<std::string> PassedEnvironment() {
  std::vector<std::string> passed;
  for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) passed.push_back(std::string(name) + "=" + value);
  }
  return passed;
}

// A user's folders for runs of the real programs, in a fresh scratch directory: home/ and
// runtime/ (open to its owner alone, as the system's is), and config/, which is left for the
// programs to make. Runs write their standard output and error into its root.
class ScratchUser {
 public:
  ScratchUser() : root_(test_support::PathOf(dir_.path())) {
    if (root_.empty()) return;  // ScratchDir has failed the test
    std::filesystem::create_directories(root_ / "home");
    std::filesystem::create_directories(root_ / "runtime");
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
  }

  const std::filesystem::path& root() const { return root_; }
  // HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR at its folders, then PassedEnvironment().
  std::vector<std::string> Environment() const {
    std::vector<std::string> environment = {
        "HOME=" + (root_ / "home").string(),
        "XDG_CONFIG_HOME=" + (root_ / "config").string(),
        "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
    };
    const std::vector<std::string> passed = PassedEnvironment();
    environment.insert(environment.end(), passed.begin(), passed.end());
    return environment;
  }

 private:
  ScratchDir dir_;
  std::filesystem::path root_;
};

inline ProgramRun RunProgram(const ProgramStart& start) {
  std::vector<char*> argv{const_cast<char*>(start.program.c_str())};
  for (const std::string& a : start.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = start.environment;
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string out_path = start.output_dir + "/stdout.txt";
  const std::string err_path = start.output_dir + "/stderr.txt";

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out =
        start.output_with_errors ? err : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(start.dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (start.prepare_child) start.prepare_child();
    if (start.hang_seconds > 0) alarm(start.hang_seconds);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ProgramRun result;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  if (!start.output_with_errors) result.out = test_support::ReadTextFile(out_path);
  result.err = test_support::ReadTextFile(err_path);
  return result;
}

}  // namespace test_support
