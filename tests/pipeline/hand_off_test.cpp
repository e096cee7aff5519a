// The hand-off to the install command on Linux: a native cvxinst first, else the PC manager's
// cvxinst.exe through Wine, with the table named by its Windows path. The prefix is a real
// directory tree (drives are links, as Wine makes them); where cvxinst.exe is looked for and how a
// path takes Windows form are tests/platform/wine_install_command_test.cpp's.

#include "pipeline/hand_off.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/spawn_launcher.h"
#include "platform/posix/wine_install_command.h"
#include "platform/wine_prefix.h"
#include "tests/support/fakes.h"
#include "tests/support/scratch_dir.h"

namespace pipeline {
namespace {

namespace fs = std::filesystem;
using test_support::FakeLauncher;
using test_support::ReadTextFile;
using test_support::ScopedEnv;
using test_support::ScratchDir;
using test_support::WriteTextFile;
using Started = FakeLauncher::Started;
using ::testing::EndsWith;

// `text` followed by a reason in parentheses.
::testing::Matcher<const std::string&> NamesItsReason(const std::string& text) {
  return ::testing::AllOf(::testing::StartsWith(text + " ("), EndsWith(")"),
                          ::testing::SizeIs(::testing::Gt(text.size() + 3)));
}

constexpr char kManagerDir[] = "drive_c/Program Files/PELRIX/DadeVuz";

// A Wine prefix as `wineboot` leaves it: c: -> ../drive_c and z: -> /, plus the PC manager's
// directory, and a folder for the tables outside the prefix.
class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = root_ / "prefix";
    tables_ = root_ / "tables";
    fs::create_directories(prefix_ + "/dosdevices");
    fs::create_directories(prefix_ + "/drive_c/windows/system32");
    fs::create_directories(prefix_ + "/" + kManagerDir);
    fs::create_directories(tables_);
    fs::create_directory_symlink("../drive_c", prefix_ + "/dosdevices/c:");
    fs::create_directory_symlink("/", prefix_ + "/dosdevices/z:");
    for (const char* name : {"DOCPARTS.CVD", "DOCS.CVD"}) WriteTextFile(tables_ + "/" + name, "t");
    state_.pc_manager_dir = prefix_ + "/" + kManagerDir;
  }

  // The table's path in Windows form through the z: drive.
  std::string ZPath(const std::string& path) {
    std::string windows = "Z:" + fs::canonical(path).string();
    for (char& c : windows) c = c == '/' ? '\\' : c;
    return windows;
  }

  // Hands off DOCPARTS.CVD and DOCS.CVD through `launcher`, with the fakes, the real file system
  // and the install command of Linux over the prefix and wine_loader_.
  bool HandOffTables(platform::ProgramLauncher& launcher) {
    platform::posix::WineInstallCommand install_command(files_, prefix_, wine_loader_);
    platform::Services& f = fake_.services();
    platform::Services services{files_,  f.code_page, f.compressor, f.messages, f.status,
                                f.clock, launcher,    f.registry,   f.settings, install_command};
    return HandOff({tables_ + "/DOCPARTS.CVD", tables_ + "/DOCS.CVD"}, state_, services);
  }

  ScratchDir root_;
  std::string prefix_;
  std::string tables_;
  std::string wine_loader_ = "wine";
  AppState state_;
  test_support::FakeServices fake_;
  platform::posix::PosixFileSystem files_;
};

TEST_F(HandOffTest, ANativeCommandOnThePathIsStartedWithThePlainPath) {
  FakeLauncher launcher;  // finds every program
  WriteTextFile(state_.pc_manager_dir + "/cvxinst.exe", "MZ");
  EXPECT_TRUE(HandOffTables(launcher));
  EXPECT_EQ(launcher.starts(), (std::vector<Started>{{"cvxinst", {tables_ + "/DOCPARTS.CVD"}, {}},
                                                     {"cvxinst", {tables_ + "/DOCS.CVD"}, {}}}));
  EXPECT_EQ(fake_.clock.sleeps(),
            (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1'500)}));
}

TEST_F(HandOffTest, WithoutANativeCommandThePcManagersOneRunsUnderWine) {
  WriteTextFile(state_.pc_manager_dir + "/CvXInst.EXE", "MZ");
  FakeLauncher launcher;
  launcher.MissingProgram("cvxinst");
  EXPECT_TRUE(HandOffTables(launcher));
  const std::string program = state_.pc_manager_dir + "/CvXInst.EXE";
  const platform::EnvironmentVariables env{{"WINEPREFIX", prefix_}};
  EXPECT_EQ(launcher.starts(), (std::vector<Started>{
                                   {"cvxinst", {tables_ + "/DOCPARTS.CVD"}, {}},
                                   {"wine", {program, ZPath(tables_ + "/DOCPARTS.CVD")}, env},
                                   {"cvxinst", {tables_ + "/DOCS.CVD"}, {}},
                                   {"wine", {program, ZPath(tables_ + "/DOCS.CVD")}, env},
                               }));
  EXPECT_EQ(fake_.clock.sleeps(),
            (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1'500)}));
  EXPECT_TRUE(fake_.messages.boxes().empty());
}

TEST_F(HandOffTest, NothingToStartIsReportedForEachTable) {
  // A directory of that name is no program; the PC manager's directory is searched first.
  fs::create_directory(state_.pc_manager_dir + "/cvxinst.exe");
  FakeLauncher launcher;
  launcher.MissingProgram("cvxinst");
  EXPECT_FALSE(HandOffTables(launcher));
  ASSERT_EQ(fake_.messages.boxes().size(), 2u);
  // The text that the window has always shown, then why: here, that none was found.
  EXPECT_THAT(fake_.messages.boxes()[1].text,
              NamesItsReason("cvxinst " + tables_ + "/DOCS.CVD을(를) 실행하지 못했습니다."));
  EXPECT_THAT(fake_.messages.boxes()[1].text,
              EndsWith("다. (검색 경로에도 PC 관리자의 폴더에도 없습니다)"));
  EXPECT_EQ(fake_.messages.boxes()[1].title, "에러 발생");
  EXPECT_EQ(fake_.messages.boxes()[1].icon, platform::MessageIcon::kStop);
  EXPECT_EQ(launcher.starts().size(), 2u);  // the native tries only
}

TEST_F(HandOffTest, ANativeCommandThatFailsToStartIsNotReplacedByWine) {
  WriteTextFile(state_.pc_manager_dir + "/cvxinst.exe", "MZ");
  FakeLauncher launcher;
  launcher.FailAllStarts(true);  // there, but not executable
  EXPECT_FALSE(HandOffTables(launcher));
  ASSERT_EQ(fake_.messages.boxes().size(), 2u);
  // The launcher's reason, as it gave it.
  EXPECT_THAT(fake_.messages.boxes()[0].text,
              NamesItsReason("cvxinst " + tables_ + "/DOCPARTS.CVD을(를) 실행하지 못했습니다."));
  EXPECT_THAT(fake_.messages.boxes()[0].text, EndsWith("No such file or directory)"));
  for (const Started& started : launcher.starts()) EXPECT_EQ(started.program, "cvxinst");
}

TEST_F(HandOffTest, ATableThatNoDriveReachesIsAFailedStart) {
  WriteTextFile(state_.pc_manager_dir + "/cvxinst.exe", "MZ");
  fs::remove(prefix_ + "/dosdevices/z:");
  FakeLauncher launcher;
  launcher.MissingProgram("cvxinst");
  EXPECT_FALSE(HandOffTables(launcher));
  EXPECT_EQ(fake_.messages.boxes().size(), 2u);
  for (const Started& started : launcher.starts()) EXPECT_EQ(started.program, "cvxinst");
}

// The real launcher and a stand-in Wine loader on PATH that writes down what it was given.
TEST_F(HandOffTest, TheWineLoaderOnThePathGetsThePrefixAndTheWindowsPath) {
  WriteTextFile(state_.pc_manager_dir + "/CvxInst.Exe", "MZ");
  const std::string bin = root_ / "bin";
  const std::string log = root_ / "log";
  fs::create_directories(bin);
  fs::create_directories(log);
  // Writes its WINEPREFIX and arguments into log/<the table's file name>, whole or not at all.
  std::string script = R"(#!/bin/sh
name=${2##*\\}
{ printf 'WINEPREFIX=%s\n' "$WINEPREFIX"; for a in "$@"; do printf '%s\n' "$a"; done; } >"LOG/$name.tmp"
/bin/mv "LOG/$name.tmp" "LOG/$name"
)";
  for (std::size_t at = script.find("LOG"); at != std::string::npos;
       at = script.find("LOG", at + log.size())) {
    script.replace(at, 3, log);
  }
  WriteTextFile(bin + "/wine", script);
  fs::permissions(bin + "/wine", fs::perms::owner_all);
  const ScopedEnv path("PATH", bin.c_str());  // no native cvxinst there
  const ScopedEnv wine("WINE", nullptr);
  wine_loader_ = platform::WineLoader();

  platform::posix::SpawnLauncher launcher;
  EXPECT_TRUE(HandOffTables(launcher));
  for (int i = 0; i < 1000 && launcher.RunningPrograms() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(launcher.RunningPrograms(), 0u);
  for (const char* name : {"DOCPARTS.CVD", "DOCS.CVD"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadTextFile(log + "/" + name), "WINEPREFIX=" + prefix_ + "\n" +
                                                  state_.pc_manager_dir + "/CvxInst.Exe\n" +
                                                  ZPath(tables_ + "/" + name) + "\n");
  }
  EXPECT_TRUE(fake_.messages.boxes().empty());
}

}  // namespace
}  // namespace pipeline
