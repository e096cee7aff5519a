// The start routine: the PC manager check in every mode, the mode picked from the argument
// text, the usage text, and the one mapping from a run's Status to the exit status.

#include "app/start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/batch_messages.h"
#include "tests/app/start_fixture.h"
#include "tests/support/fakes.h"

namespace app {
namespace {

using app_test::FakeResolve;
using pipeline::AppState;
using pipeline::RunMode;
using test_support::RecordingMessages;

// Drives StartProgram on fake services and checks the exit status, the text on the error stream
// and the files left behind. Tests that use Run get the fixture's setup, where the PC manager is
// registered and compression is off; those that need a different machine build their own
// FakeServices. The window is a callback that receives the services and a StartCheck, and the
// window tests have it run that check before the window counts as open. Failed runs end with 1 and
// usage errors with 2, the mapping tested at the end.
class StartTest : public app_test::StartFixture {};

TEST_F(StartTest, NoCompleteDocumentIsAUsageError) {
  // Four ways to end up with no document: no slashes at all, -f without a list, a description left
  // out, and a list whose entry is incomplete.
  for (const char* text : {"memo.txt", "-f", "A/a.txt", "-f empty.lst"}) {
    SCOPED_TRACE(text);
    fake_.files.PutFile("a.txt", "Hello\n");
    // A list holds title, path and description on a line each. The blank first line becomes an
    // empty title, shifting A to the path and a.txt to the description and leaving d alone, so no
    // entry is complete.
    fake_.files.PutFile("empty.lst", "\r\nA\r\na.txt\r\nd\r\n");
    // The stream is shared by the whole loop, so the previous case's line has to go before the
    // count of newlines below.
    err_.str("");
    EXPECT_EQ(Run(text), 2);
    // One line: what is wrong, and where to read more.
    const std::string err = err_.str();
    EXPECT_TRUE(err.starts_with("marvok: ")) << err;
    EXPECT_TRUE(err.ends_with(" (자세한 내용은 marvok --help)\n")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Only a text with a blank after -f names a list file, so the bare "-f" expects the general
    // sentence.
    EXPECT_NE(
        err_.str().find(std::string_view(text).starts_with("-f ")
                            ? "목록 파일에 제목/경로/설명을 모두 갖춘 문서가 없습니다: empty.lst"
                            : "제목/경로/설명을 모두 갖춘 문서가 없습니다"),
        std::string::npos)
        << err_.str();
    // A usage error is told on the error stream alone: no table is begun and no box is shown.
    EXPECT_TRUE(Outputs().empty());
    EXPECT_TRUE(fake_.messages.boxes().empty());
  }
}

// What a batch run that fails writes on standard error: a Korean sentence that names the user's
// file (the table, never the temporary name it is written under) with the system's reason, or the
// text the program has always shown for a missing file.
TEST_F(StartTest, BatchFailuresNameTheUsersFileAndTheReasonOnStandardError) {
  using test_support::FileCall;
  struct Case {
    const char* name;
    std::vector<std::string> words;
    // Sets up the fault just before the run. It is empty for the missing document, where gone.txt
    // is simply never put into the file system.
    std::function<void(test_support::FakeServices&)> plant;
    std::string text;
  };
  const Case cases[] = {
      {"missing document",
       {"--files", "a.txt", "gone.txt"},
       nullptr,
       "File not found!: gone.txt\n"},
      {"unreadable document",
       {"--files", "a.txt"},
       [](auto& f) { f.faulty_files.FailOn(FileCall::kRead, "a.txt"); },
       "Marvok: a.txt을(를) 읽지 못했습니다.\nInput/output error\n"},
      {"output folder refused",
       {"--files", "a.txt"},
       [](auto& f) { f.faulty_files.FailOn(FileCall::kLockDirectory, "/cwd/"); },
       "에러 발생: 폴더를 잠글 수 없습니다: /cwd/ (Permission denied)\n"},
      {"disk full while writing a table",
       {"--files", "a.txt"},
       [](auto& f) { f.faulty_files.FailWritesAfter(300); },
       "에러 발생: DOCPARTS.CVD를 쓸 수 없습니다: /cwd/DOCPARTS.CVD (No space left on device)\n"},
      {"documents table refused",
       {"--files", "a.txt"},
       [](auto& f) { f.faulty_files.FailOn(FileCall::kCreate, "/cwd/.DOCS.CVD.marvok-tmp"); },
       "에러 발생: DOCS.CVD를 쓸 수 없습니다: /cwd/DOCS.CVD (Permission denied)\n"},
      {"unreadable list file",
       {"-f", "list.lst"},
       [](auto& f) { f.faulty_files.FailOn(FileCall::kRead, "list.lst"); },
       "에러 발생: 목록 파일을 읽을 수 없습니다: list.lst (Input/output error)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeServices fake;
    fake.registry.SetText(platform::RegistryRoot::kCurrentUser, app_test::kInstallKey, "InstallDir",
                          "/opt/dadevuz");
    fake.files.AddDirectory("/opt/dadevuz");
    std::string text;
    // 3000 lines of 5 bytes plus their digits make 25,890 bytes, so there is plenty to write when
    // the disk-full case sets its limit of 300.
    for (int line = 0; line < 3000; ++line) text += "줄 " + std::to_string(line) + "\n";
    fake.files.PutFile("a.txt", text);
    fake.files.PutFile("list.lst", "A\r\na.txt\r\nd\r\n");
    if (c.plant) c.plant(fake);
    std::ostringstream err;
    std::istringstream in;
    // The same stream goes to BatchMessages and to StartProgram, so the comparison below covers
    // the whole error output, whichever of them wrote it.
    platform::BatchMessages batch(err, in, false);
    // Swaps the messages alone; the files with their planted faults and the registry stay those of
    // fake. Services holds a pointer to batch, so batch must outlive it.
    platform::Services services = platform::ReplaceServices(fake.services(), {.messages = &batch});
    AppState state;
    EXPECT_EQ(
        StartProgram(
            c.words, state, services, FakeResolve,
            [](AppState&, platform::Services&, const pipeline::StartCheck&) { return 0; }, err),
        1);
    EXPECT_EQ(err.str(), c.text);
    EXPECT_EQ(err.str().find("marvok-tmp"), std::string::npos);
  }
}

TEST_F(StartTest, AMissingPcManagerEndsEveryMode) {
  for (const char* text : {"", "A/a.txt/d", "-f list.lst"}) {
    SCOPED_TRACE(text);
    // A new set of services is needed because the fixture's own already has the PC manager
    // registered.
    test_support::FakeServices fake;
    fake.files.PutFile("a.txt", "Hello\n");
    // With no InstallDir the check asks for the directory. FakeResolve turns this answer into
    // /prefix/drive_c/Nowhere, which does not exist, so the check still fails.
    fake.messages.ScriptAnswer("C:\\Nowhere");
    AppState state;
    int windows = 0;
    const int exit_status = StartProgram(
        {text}, state, fake.services(), FakeResolve,
        [&](AppState&, platform::Services& services, const pipeline::StartCheck& check) {
          // In window mode the callback makes the check, and its 1 becomes the exit status before
          // the counter moves.
          if (!check(services)) return 1;
          return ++windows, 0;
        },
        err_);
    EXPECT_EQ(exit_status, 1);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(fake.messages.boxes().size(), 1u);
    EXPECT_FALSE(fake.files.HasFile("/cwd/DOCPARTS.CVD"));
  }
}

TEST_F(StartTest, AnEmptyArgumentTextOpensTheWindow) {
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(windows_, 1);
  EXPECT_EQ(state_.mode, RunMode::kInteractive);
  // This value and the directory below come from the fixture's settings and registry, which shows
  // that both reach the state before the run ends.
  EXPECT_FALSE(state_.compress);
  EXPECT_EQ(state_.pc_manager_dir, "/opt/dadevuz");
}

TEST_F(StartTest, TheWindowModeAsksThroughTheWindowsOwnDialogs) {
  test_support::FakeServices fake;  // no InstallDir value: the check asks for the directory
  // C:\Program Files\PELRIX\DadeVuz maps to this path through FakeResolve. No answer is scripted,
  // so the check has to get here without one.
  fake.files.AddDirectory("/prefix/drive_c/Program Files/PELRIX/DadeVuz");
  RecordingMessages window_messages;
  AppState state;
  const int exit_status = StartProgram(
      {}, state, fake.services(), FakeResolve,
      [&](AppState&, platform::Services& services, const pipeline::StartCheck& check) {
        // The check asks through whatever services it is handed. Had StartProgram run it before
        // calling the window, the prompt would have landed in fake.messages, which must stay
        // empty.
        platform::Services window =
            platform::ReplaceServices(services, {.messages = &window_messages});
        return check(window) ? 0 : 1;
      },
      err_);
  EXPECT_EQ(exit_status, 0);
  EXPECT_TRUE(fake.messages.prompts().empty());
  ASSERT_EQ(window_messages.prompts().size(), 1u);
  EXPECT_EQ(window_messages.prompts()[0].title, "디렉터리 정보 읽기");
  // The hand-off looks for the PC manager's cvxinst.exe where the check found the directory.
  EXPECT_EQ(state.pc_manager_dir, "/prefix/drive_c/Program Files/PELRIX/DadeVuz");
}

// Only InvalidInput gives 2, so a script can tell a wrong command line from a run that failed.
TEST(ExitStatusTest, MapsEachOutcome) {
  EXPECT_EQ(ExitStatus(base::Status::Ok()), 0);
  EXPECT_EQ(ExitStatus(base::Status::Failed("x")), 1);
  EXPECT_EQ(ExitStatus(base::Status::IoError(base::IoStep::kWrite, "x", "y")), 1);
  EXPECT_EQ(ExitStatus(base::Status::InvalidInput("x")), 2);
}

}  // namespace
}  // namespace app
