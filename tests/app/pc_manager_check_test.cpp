// The start-up check that the PC manager's install directory exists: read from the registry,
// asked for when missing, resolved through the prefix.

#include "app/pc_manager_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/start_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"

namespace app {
namespace {

using app_test::FakeResolve;
using app_test::kInstallKey;
using base::StatusCode;
using platform::MessageIcon;
using platform::RegistryRoot;
using test_support::IsOk;
using test_support::RecordingMessages;
using test_support::StatusIs;
using Box = RecordingMessages::Box;

// Checks how CheckPcManagerDirectory finds the install directory: it takes InstallDir from the
// current user's registry key or, without that value, from a prompt, has FakeResolve turn the text
// into a local path, and accepts it only if a directory is there. A test fills the fake registry
// and file system first, then calls Check and looks at the result, the prompts and the boxes. On
// failure the user gets this text in one stop box.
const std::string kMissingDirText =
    "zu 개인 정보 관리자가 설치된 디렉터리를 찾을 수 없습니다.\r\n프로그램을 종료합니다.";

class PcManagerCheckTest : public ::testing::Test {
 protected:
  // Uses the fixture's fake_, so whatever a test registers must be in place before this call.
  base::Result<std::string> Check() {
    return CheckPcManagerDirectory(fake_.services(), FakeResolve);
  }
  test_support::FakeServices fake_;
};

TEST_F(PcManagerCheckTest, ResolvesTheRegistryDirectoryThroughThePrefix) {
  fake_.registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir",
                         "C:\\Program Files\\PELRIX\\DadeVuz");
  fake_.files.AddDirectory("/prefix/drive_c/Program Files/PELRIX/DadeVuz");
  const base::Result<std::string> found = Check();
  ASSERT_THAT(found, IsOk());
  EXPECT_EQ(*found, "/prefix/drive_c/Program Files/PELRIX/DadeVuz");  // where cvxinst.exe is sought
  EXPECT_TRUE(fake_.messages.prompts().empty());
  EXPECT_TRUE(fake_.messages.boxes().empty());
}

TEST_F(PcManagerCheckTest, TakesAnyOtherTextAsALocalPath) {
  // With no drive letter in front, the text is used unchanged and the prefix plays no part.
  fake_.registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir", "/opt/dadevuz");
  fake_.files.AddDirectory("/opt/dadevuz");
  const base::Result<std::string> found = Check();
  ASSERT_THAT(found, IsOk());
  EXPECT_EQ(*found, "/opt/dadevuz");
}

TEST_F(PcManagerCheckTest, AsksWhenTheValueIsMissing) {
  // No registry value is set, which is what brings up the prompt; the directory added here is the
  // one its proposed text resolves to.
  fake_.files.AddDirectory("/prefix/drive_c/Program Files/PELRIX/DadeVuz");
  EXPECT_THAT(Check(), IsOk());  // the proposed answer, as if OK was pressed
  ASSERT_EQ(fake_.messages.prompts().size(), 1u);
  EXPECT_EQ(fake_.messages.prompts()[0].prompt,
            "zu 개인 정보 관리자가 설치된 디렉터리를 입력하십시오.");
  EXPECT_EQ(fake_.messages.prompts()[0].title, "디렉터리 정보 읽기");
  EXPECT_EQ(fake_.messages.prompts()[0].proposed, "C:\\Program Files\\PELRIX\\DadeVuz");
}

TEST_F(PcManagerCheckTest, AMissingDirectoryOrAnEmptyAnswerStopsTheRun) {
  for (const char* answer : {"C:\\Nowhere", "", "/not/there"}) {
    SCOPED_TRACE(std::string("[") + answer + "]");
    test_support::FakeServices fake;
    fake.files.AddDirectory("/cwd");  // an empty answer must not pass as the current directory
    // With both directories registered, a mere existence test would accept the empty answer,
    // whether it stayed empty or became /cwd. The check has to refuse it by itself.
    fake.files.AddDirectory("");
    fake.messages.ScriptAnswer(answer);
    EXPECT_THAT(CheckPcManagerDirectory(fake.services(), FakeResolve),
                StatusIs(StatusCode::kFailed));
    EXPECT_EQ(fake.messages.boxes(),
              (std::vector<Box>{{kMissingDirText, "에러 발생", MessageIcon::kStop}}));
  }
}

TEST_F(PcManagerCheckTest, AFileIsNotADirectory) {
  fake_.registry.SetText(RegistryRoot::kCurrentUser, kInstallKey, "InstallDir", "/opt/dadevuz");
  // The path exists, so this fails only if the check asks for a directory and not just for
  // something of that name.
  fake_.files.PutFile("/opt/dadevuz", "not a directory");
  EXPECT_THAT(Check(), StatusIs(StatusCode::kFailed));
}

}  // namespace
}  // namespace app
