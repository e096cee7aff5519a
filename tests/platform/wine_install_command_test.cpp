// The install command on Linux: cvxinst by its name, else the PC manager's cvxinst.exe under the
// Wine loader, looked for in a real prefix (drives are links, as Wine makes them), so that links
// and letter case are looked up for real.

#include "platform/posix/wine_install_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

namespace platform::posix {
namespace {

namespace fs = std::filesystem;
using base::StatusCode;
using test_support::IsOk;
using test_support::ScratchDir;
using test_support::StatusIs;
using test_support::WriteTextFile;

constexpr char kManagerDir[] = "drive_c/Program Files/PELRIX/DadeVuz";
constexpr char kLoader[] = "/opt/wine/bin/wine";

// A Wine prefix as `wineboot` leaves it: c: -> ../drive_c and z: -> /, plus the PC manager's
// directory, and a table outside the prefix.
class WineInstallCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(prefix_ + "/dosdevices");
    fs::create_directories(prefix_ + "/drive_c/windows/system32");
    fs::create_directories(manager_dir_);
    fs::create_directories(tables_);
    fs::create_directory_symlink("../drive_c", prefix_ + "/dosdevices/c:");
    fs::create_directory_symlink("/", prefix_ + "/dosdevices/z:");
    WriteTextFile(table_, "t");
  }

  // The path in Windows form through the z: drive.
  static std::string ZPath(const std::string& path) {
    std::string windows = "Z:" + fs::canonical(path).string();
    for (char& c : windows) c = c == '/' ? '\\' : c;
    return windows;
  }

  ScratchDir root_;
  const std::string prefix_ = root_ / "prefix";
  const std::string manager_dir_ = prefix_ + "/" + kManagerDir;
  const std::string tables_ = root_ / "tables";
  const std::string table_ = tables_ + "/DOCS.CVD";
  PosixFileSystem files_;
  WineInstallCommand command_{files_, prefix_, kLoader};
};

TEST_F(WineInstallCommandTest, OnTheSearchPathCvxinstGetsThePlainPath) {
  EXPECT_EQ(command_.OnSearchPath(table_), (InstallCommand{"cvxinst", {table_}, {}}));
}

TEST_F(WineInstallCommandTest, TheFirstCvxinstExeRunsUnderTheLoaderInThePrefix) {
  struct Case {
    std::string name;
    std::vector<std::string> exes_at;  // relative to the prefix
    std::string expected;              // relative to the prefix
  };
  const std::string manager = kManagerDir;
  const Case cases[] = {
      {"odd letter case in the PC manager's directory",
       {manager + "/CvXInst.EXE"},
       manager + "/CvXInst.EXE"},
      {"system32",
       {"drive_c/windows/system32/cvxinst.exe"},
       "drive_c/windows/system32/cvxinst.exe"},
      {"windows", {"drive_c/windows/CVXINST.EXE"}, "drive_c/windows/CVXINST.EXE"},
      {"the PC manager's directory before system32 and windows",
       {"drive_c/windows/cvxinst.exe", "drive_c/windows/system32/cvxinst.exe",
        manager + "/cvxinst.exe"},
       manager + "/cvxinst.exe"},
      {"system32 before windows",
       {"drive_c/windows/cvxinst.exe", "drive_c/windows/system32/cvxinst.exe"},
       "drive_c/windows/system32/cvxinst.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix_);
    SetUp();  // a fresh prefix holding only this case's programs
    for (const std::string& at : c.exes_at) WriteTextFile(prefix_ + "/" + at, "MZ");
    fs::create_directory(prefix_ + "/drive_c/windows/system32/cvxinst.exe.d");
    const base::Result<InstallCommand> command = command_.OfPcManager(table_, manager_dir_);
    ASSERT_THAT(command, IsOk());
    EXPECT_EQ(*command, (InstallCommand{kLoader,
                                        {prefix_ + "/" + c.expected, ZPath(table_)},
                                        {{"WINEPREFIX", prefix_}}}));
  }
}

TEST_F(WineInstallCommandTest, NothingToStartIsNotFound) {
  struct Case {
    std::string name;
    std::string exe_at;      // relative to the prefix; empty: none
    bool directory = false;  // a directory of that name, which is no program
    bool z_drive = true;
  };
  const Case cases[] = {
      {"no cvxinst.exe anywhere", ""},
      {"a directory named cvxinst.exe", std::string(kManagerDir) + "/cvxinst.exe", true},
      {"no drive reaches the table", std::string(kManagerDir) + "/cvxinst.exe", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix_);
    SetUp();
    if (c.directory) {
      fs::create_directory(prefix_ + "/" + c.exe_at);
    } else if (!c.exe_at.empty()) {
      WriteTextFile(prefix_ + "/" + c.exe_at, "MZ");
    }
    if (!c.z_drive) fs::remove(prefix_ + "/dosdevices/z:");
    EXPECT_THAT(command_.OfPcManager(table_, manager_dir_), StatusIs(StatusCode::kNotFound));
  }
}

TEST_F(WineInstallCommandTest, TheTableTakesTheLongestDriveThatHoldsIt) {
  WriteTextFile(manager_dir_ + "/cvxinst.exe", "MZ");
  fs::create_directory_symlink(tables_, prefix_ + "/dosdevices/d:");
  fs::create_directory_symlink(root_.path(), prefix_ + "/dosdevices/E:");
  fs::create_directory_symlink(tables_, prefix_ + "/dosdevices/f::");  // a raw device, no drive
  fs::create_directory_symlink(tables_, root_ / "link");
  fs::create_directories(prefix_ + "/drive_c/users/me");
  WriteTextFile(prefix_ + "/drive_c/users/me/DOCS.CVD", "t");
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {table_, "D:\\DOCS.CVD"},
      {root_ / "link/DOCS.CVD", "D:\\DOCS.CVD"},  // links are followed
      {prefix_ + "/drive_c/users/me/DOCS.CVD", "C:\\users\\me\\DOCS.CVD"},
      {prefix_ + "/dosdevices/c:/users/me/DOCS.CVD", "C:\\users\\me\\DOCS.CVD"},
      {root_.path(), "E:\\"},
      {"/", "Z:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const base::Result<InstallCommand> command = command_.OfPcManager(c.path, manager_dir_);
    ASSERT_THAT(command, IsOk());
    EXPECT_EQ(command->arguments.back(), c.expected);
  }
  EXPECT_THAT(command_.OfPcManager(tables_ + "/MISSING.CVD", manager_dir_),
              StatusIs(StatusCode::kNotFound));
  WineInstallCommand without_prefix(files_, root_ / "no-prefix", kLoader);
  EXPECT_THAT(without_prefix.OfPcManager(table_, manager_dir_), StatusIs(StatusCode::kNotFound));
}

}  // namespace
}  // namespace platform::posix
