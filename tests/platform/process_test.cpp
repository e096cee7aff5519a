#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/posix/argument_text.h"
#include "platform/posix/spawn_launcher.h"
#include "platform/posix/system_clock.h"
#include "tests/support/scratch_dir.h"

namespace platform::posix {
namespace {

TEST(SpawnLauncherTest, StartsWithoutWaitingAndReapsFinishedPrograms) {
  SpawnLauncher launcher;
  // The argument reaches the program as one word, blanks and all.
  ASSERT_TRUE(launcher.Start("true", {"/tmp/a b/DOCS.CVD"}, {}).ok());
  ASSERT_TRUE(launcher.Start("/bin/true", {"x"}, {}).ok());
  for (int i = 0; i < 200 && launcher.Reap() > 0; ++i) {
    SystemClock().Sleep(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(launcher.Reap(), 0u);
}

TEST(SpawnLauncherTest, FindsTheProgramOnThePathAndPassesOneArgument) {
  testing::ScratchDir dir;
  const std::string recorder = dir / "marvok-record";
  // Writes its argument count and first argument beside itself (printf is built into sh).
  testing::WriteTextFile(recorder, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out\"\n");
  ASSERT_EQ(::chmod(recorder.c_str(), 0755), 0);
  testing::ScopedEnv path("PATH", dir.path().c_str());
  SpawnLauncher launcher;
  const std::string argument = "/tmp/a b/it's \"DOCS\" *.CVD";
  ASSERT_TRUE(launcher.Start("marvok-record", {argument}, {}).ok());
  for (int i = 0; i < 2000 && launcher.Reap() > 0; ++i) {
    SystemClock().Sleep(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(testing::ReadTextFile(recorder + ".out"), "1|" + argument);
}

TEST(SpawnLauncherTest, AProgramThatCannotStartFails) {
  SpawnLauncher launcher;
  for (const char* program : {"marvok-no-such-program", "/nonexistent/cvxinst", "/tmp"}) {
    SCOPED_TRACE(program);
    const Status s = launcher.Start(program, {"/tmp/DOCS.CVD"}, {});
    EXPECT_EQ(s.code(), StatusCode::kToolFailed);
    EXPECT_EQ(s.message().rfind(std::string("cannot start ") + program + ": ", 0), 0u)
        << s.message();
  }
  EXPECT_EQ(launcher.Reap(), 0u);
}

TEST(SystemClockTest, NowIsAPlausibleLocalTime) {
  const LocalTime t = SystemClock().Now();
  EXPECT_GE(t.year, 2024);
  EXPECT_EQ(FormatTimestamp(t).size(), 14u);
}

TEST(ArgumentTextTest, JoinsTheWordsAfterTheProgramName) {
  const struct {
    std::vector<std::string> words;
    std::string text;
  } cases[] = {
      {{"marvok"}, ""},
      {{"marvok", "-f", "list.txt"}, "-f list.txt"},
      {{"marvok", "Memo/memo.txt/A note"}, "Memo/memo.txt/A note"},
      {{"marvok", "-f", "", "x"}, "-f  x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<char*> argv;
    std::vector<std::string> words = c.words;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    EXPECT_EQ(ArgumentText(static_cast<int>(words.size()), argv.data()), c.text);
  }
}

}  // namespace
}  // namespace platform::posix
