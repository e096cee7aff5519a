// The install command on Windows: cvxinst.exe by its name, else the PC manager's own in its
// directory, both started as they are.

#include "platform/win32/windows_install_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/windows_file_system.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

namespace platform::win32 {
namespace {

namespace fs = std::filesystem;
using base::StatusCode;
using test_support::IsOk;
using test_support::ScratchDir;
using test_support::StatusIs;
using test_support::WriteTextFile;

// The bare name is handed on without looking for a file; finding it on the search path is left to
// the launch.
TEST(WindowsInstallCommandTest, OnTheSearchPathCvxinstExeGetsThePath) {
  WindowsFileSystem files;
  WindowsInstallCommand command(files);
  EXPECT_EQ(command.OnSearchPath("C:\\x\\DOCS.CVD"),
            (InstallCommand{"cvxinst.exe", {"C:\\x\\DOCS.CVD"}, {}}));
}

TEST(WindowsInstallCommandTest, ThePcManagersCvxinstExeIsStartedAsItIs) {
  ScratchDir dir;
  const std::string manager = dir / "DadeVuz";
  fs::create_directories(manager);
  // The odd capitals check that the lookup does not depend on the spelling, as Windows file names
  // ignore case.
  WriteTextFile(manager + "\\CvxInst.Exe", "MZ");
  WindowsFileSystem files;
  WindowsInstallCommand command(files);
  const base::Result<InstallCommand> found = command.OfPcManager("C:\\x\\DOCS.CVD", manager);
  ASSERT_THAT(found, IsOk());
  // Tests that the returned path leads to a file and not how it is spelled, since either spelling
  // reaches the same one.
  EXPECT_TRUE(files.IsFile(found->program));
  EXPECT_EQ(found->arguments, std::vector<std::string>{"C:\\x\\DOCS.CVD"});
  EXPECT_TRUE(found->environment.empty());
}

// Each manager directory here lacks a file that could be started, and all of them give the same
// status, so a caller has one case to handle.
TEST(WindowsInstallCommandTest, NothingToStartIsNotFound) {
  ScratchDir dir;
  const std::string empty = dir / "empty";
  const std::string holds_directory = dir / "holds a directory";
  fs::create_directories(empty);
  // A folder bearing the program's name must not be taken for the program.
  fs::create_directories(holds_directory + "\\cvxinst.exe");
  WindowsFileSystem files;
  WindowsInstallCommand command(files);
  for (const std::string& manager : {std::string(), empty, holds_directory, dir / "missing"}) {
    SCOPED_TRACE(manager);
    EXPECT_THAT(command.OfPcManager("C:\\x\\DOCS.CVD", manager), StatusIs(StatusCode::kNotFound));
  }
}

}  // namespace
}  // namespace platform::win32
