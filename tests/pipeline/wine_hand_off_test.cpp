// The hand-off as it happens on a Linux desktop with the PC manager under Wine: a real Wine prefix,
// the Windows build's cvxinst.exe in the PC manager's directory inside it, no native cvxinst on
// PATH, and an interactive build over the system's own services, whose tables reach cvxinst.exe
// through the real `wine`. The stand-in queues its copies in the prefix's C:\cvxinst-queue.
//
// It needs `wine` and `wineserver` on PATH and the path of a Windows cvxinst.exe, given to the
// build as MARVOK_WINDOWS_CVXINST; without them it skips. Making the prefix takes some seconds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pipeline/build_database.h"
#include "platform/messages.h"
#include "platform/system_services.h"
#include "tables/parts_table.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

extern char** environ;

namespace pipeline {
namespace {

namespace fs = std::filesystem;
using test_support::IsOk;
using test_support::ReadTextFile;
using test_support::ScopedEnv;
using test_support::ScratchDir;
using test_support::WriteTextFile;

constexpr char kWindowsCvxinst[] = MARVOK_WINDOWS_CVXINST;
constexpr char kManagerDir[] = "drive_c/Program Files/PELRIX/DadeVuz";

bool IsProgram(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> PathDirectories() {
  const char* path = std::getenv("PATH");
  std::istringstream in(path != nullptr ? path : "");
  std::vector<std::string> dirs;
  for (std::string dir; std::getline(in, dir, ':');) dirs.push_back(dir);
  return dirs;
}

bool OnPath(const std::string& name) {
  for (const std::string& dir : PathDirectories()) {
    if (!dir.empty() && IsProgram(dir + "/" + name)) return true;
  }
  return false;
}

// PATH without the folders that hold a native cvxinst, such as the build's own tools/.
std::string PathWithoutNativeCvxinst() {
  std::string path;
  for (const std::string& dir : PathDirectories()) {
    if (dir.empty() || IsProgram(dir + "/cvxinst")) continue;
    path += (path.empty() ? "" : ":") + dir;
  }
  return path;
}

// Runs `argv` from PATH with standard input on /dev/null and its output appended to `log`, and
// waits for it: its exit status, or -1 when it did not start or end normally.
int RunAndWait(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WineHandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(kWindowsCvxinst).empty()) {
      GTEST_SKIP() << "no Windows cvxinst.exe: configure with -DMARVOK_WINDOWS_CVXINST=<path>";
    }
    if (!fs::is_regular_file(kWindowsCvxinst)) {
      GTEST_SKIP() << kWindowsCvxinst << " is not there: build the Windows cvxinst first";
    }
    if (!OnPath("wine") || !OnPath("wineserver")) GTEST_SKIP() << "no wine on PATH";

    fs::create_directory(prefix_);
    // The prefix's server stays up for the whole test, so that each start of cvxinst.exe is
    // quick; TearDown() ends it.
    ASSERT_EQ(RunAndWait({"wineserver", "-p"}, log_), 0) << ReadTextFile(log_);
    server_started_ = true;
    ASSERT_EQ(RunAndWait({"wine", "wineboot", "-i"}, log_), 0) << ReadTextFile(log_);
    ASSERT_EQ(RunAndWait({"wine", "cmd", "/c", "exit", "0"}, log_), 0) << ReadTextFile(log_);
    ASSERT_TRUE(fs::is_directory(prefix_ + "/drive_c/windows/system32"));

    fs::create_directories(prefix_ + "/" + kManagerDir);
    fs::copy_file(kWindowsCvxinst, prefix_ + "/" + kManagerDir + "/cvxinst.exe");
  }

  void TearDown() override {
    if (!server_started_) return;
    RunAndWait({"wineserver", "-k"}, log_);
    RunAndWait({"wineserver", "-w"}, log_);
  }

  ScratchDir root_;
  const std::string prefix_ = root_ / "prefix";
  const std::string log_ = root_ / "wine.log";  // what Wine says while it sets up and ends
  bool server_started_ = false;
  // The prefix for everything that this process and its programs start; a quiet Wine that asks
  // for no add-ons and opens no window.
  ScopedEnv wineprefix_{"WINEPREFIX", prefix_.c_str()};
  ScopedEnv winedebug_{"WINEDEBUG", "-all"};
  ScopedEnv overrides_{"WINEDLLOVERRIDES", "mscoree,mshtml="};
  ScopedEnv display_{"DISPLAY", nullptr};
  ScopedEnv wayland_{"WAYLAND_DISPLAY", nullptr};
  ScopedEnv wine_{"WINE", nullptr};
};

TEST_F(WineHandOffTest, EachTableOfAnInteractiveBuildArrivesInTheQueue) {
  // The tables go to this process's folder in a private directory whose path holds a blank, so
  // that the Windows path reaches cvxinst.exe as one argument.
  const std::string runtime = root_ / "run dir";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
  const ScopedEnv path("PATH", PathWithoutNativeCvxinst().c_str());
  ASSERT_FALSE(OnPath("cvxinst"));
  ASSERT_TRUE(OnPath("wine"));

  std::string long_text;
  for (int i = 0; i < 2000; ++i) long_text += "줄 " + std::to_string(i) + " of a longer memo\n";
  DocumentBatch batch;
  const struct {
    const char* name;
    std::string text;
  } documents[] = {{"memo.txt", "A short note.\n"}, {"긴 메모.txt", long_text}};
  for (const auto& d : documents) {
    const std::string doc = root_ / d.name;
    WriteTextFile(doc, d.text);
    batch.push_back({doc, std::string("제목 ") + d.name, "설명"});
  }

  platform::SystemServices system = platform::MakeSystemServices();
  ASSERT_EQ(system.wine_prefix, prefix_);
  test_support::RecordingMessages messages;  // no window: the boxes are recorded
  platform::SilentStatusLine status;
  test_support::MemSettingsStore settings;
  platform::Services services{
      *system.files, *system.code_page, *system.compressor, messages, status,
      *system.clock, *system.launcher,  *system.registry,   settings, *system.install_command};
  AppState state;
  state.mode = RunMode::kInteractive;
  state.doc_set_active = true;
  state.doc_set_name = "모음";
  state.doc_set_desc = "Wine";
  state.doc_set_id = "20000715142950999";
  state.pc_manager_dir = prefix_ + "/" + kManagerDir;
  tables::PartsIdCounter parts_ids;

  ASSERT_THAT(BuildDatabase(batch, state, parts_ids, services), IsOk());
  EXPECT_TRUE(messages.boxes().empty());
  ASSERT_TRUE(system.launcher->WaitForPrograms(std::chrono::minutes(2)));

  const std::string queue = prefix_ + "/drive_c/cvxinst-queue";
  std::vector<std::string> queued;
  for (const fs::directory_entry& entry : fs::directory_iterator(queue)) {
    queued.push_back(entry.path().filename().string());
  }
  std::sort(queued.begin(), queued.end());
  EXPECT_EQ(queued, (std::vector<std::string>{"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}));
  for (const std::string& table : {state.doc_parts_path, state.docs_path, state.doc_set_path}) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(table.starts_with(runtime + "/marvok/"));
    const std::string sent = ReadTextFile(table);
    EXPECT_FALSE(sent.empty());
    EXPECT_TRUE(ReadTextFile(queue + "/" + fs::path(table).filename().string()) == sent);
  }
}

}  // namespace
}  // namespace pipeline
