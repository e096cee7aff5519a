#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/spawn_launcher.h"
#include "platform/posix/system_clock.h"
#include "platform/system_services.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

namespace platform::posix {
namespace {

using test_support::IsOk;
using test_support::StatusIs;
using ::testing::StartsWith;

// Waits until every program the launcher started has ended. The bound only keeps a broken test
// from hanging for ever; no test depends on how long a program takes.
void WaitUntilAllEnded(SpawnLauncher& launcher) {
  for (int i = 0; i < 20'000 && launcher.RunningPrograms() > 0; ++i) {
    SystemClock().Sleep(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(launcher.RunningPrograms(), 0u) << "a started program did not end";
}

// A shell script at `path`, executable.
void WriteScript(const std::string& path, const std::string& text) {
  test_support::WriteTextFile(path, text);
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

// Runs `start` with the process's standard output sent to `path`, so that the programs it starts
// write there.
base::Status WithOutputTo(const std::string& path, const std::function<base::Status()>& start) {
  std::cout.flush();
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(saved, 0);
  EXPECT_GE(file, 0);
  ::dup2(file, STDOUT_FILENO);
  ::close(file);
  base::Status status = start();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return status;
}

TEST(SpawnLauncherTest, StartsWithoutWaitingForTheProgram) {
  test_support::ScratchDir dir;
  const std::string waiter = dir / "waiter";
  const std::string release = dir / "release";
  const std::string outcome = dir / "outcome";
  // Ends only once the test has made "$1" after Start() returned. Its patience (about a minute)
  // keeps a launcher that waits for it from hanging the test: that launcher returns late, the
  // program has given up, and the checks below fail.
  WriteScript(waiter,
              "#!/bin/sh\n"
              "i=0\n"
              "while [ ! -e \"$1\" ]; do\n"
              "  i=$((i + 1))\n"
              "  if [ \"$i\" -ge 6000 ]; then printf 'gave up' > \"$2\"; exit 1; fi\n"
              "  sleep 0.01\n"
              "done\n"
              "printf 'released' > \"$2\"\n");
  SpawnLauncher launcher;
  ASSERT_THAT(launcher.Start(waiter, {release, outcome}, {}), IsOk());
  EXPECT_EQ(launcher.RunningPrograms(), 1u);  // still running
  EXPECT_FALSE(std::filesystem::exists(outcome));
  test_support::WriteTextFile(release, "");
  WaitUntilAllEnded(launcher);
  EXPECT_EQ(test_support::ReadTextFile(outcome), "released");
}

TEST(SpawnLauncherTest, ReapsFinishedPrograms) {
  SpawnLauncher launcher;
  // The argument reaches the program as one word, blanks and all.
  ASSERT_THAT(launcher.Start("true", {"/tmp/a b/DOCS.CVD"}, {}), IsOk());
  ASSERT_THAT(launcher.Start("/bin/true", {"x"}, {}), IsOk());
  WaitUntilAllEnded(launcher);
  EXPECT_EQ(launcher.RunningPrograms(), 0u);
}

TEST(SpawnLauncherTest, FindsTheProgramOnThePathAndPassesOneArgument) {
  test_support::ScratchDir dir;
  const std::string recorder = dir / "marvok-record";
  // Writes its argument count and first argument beside itself (printf is built into sh).
  WriteScript(recorder, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out\"\n");
  test_support::ScopedEnv path("PATH", dir.path().c_str());
  SpawnLauncher launcher;
  const std::string argument = "/tmp/a b/it's \"DOCS\" *.CVD";
  ASSERT_THAT(launcher.Start("marvok-record", {argument}, {}), IsOk());
  WaitUntilAllEnded(launcher);
  EXPECT_EQ(test_support::ReadTextFile(recorder + ".out"), "1|" + argument);
}

TEST(SpawnLauncherTest, PassesEachArgumentAsOneWord) {
  test_support::ScratchDir dir;
  const std::string recorder = dir / "record";
  // One line with the count, then each argument in brackets.
  WriteScript(recorder,
              "#!/bin/sh\n"
              "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; }"
              " > \"$0.out\"\n");
  const std::vector<std::string> arguments = {
      "Z:\\tmp\\DOCS.CVD", "two words", "", "*.CVD", "$HOME", "it's \"quoted\"", "-x", "a;b|c"};
  SpawnLauncher launcher;
  ASSERT_THAT(launcher.Start(recorder, arguments, {}), IsOk());
  WaitUntilAllEnded(launcher);
  std::string expected = std::to_string(arguments.size()) + "\n";
  for (const std::string& argument : arguments) expected += "[" + argument + "]\n";
  EXPECT_EQ(test_support::ReadTextFile(recorder + ".out"), expected);
}

TEST(SpawnLauncherTest, TheExtraEnvironmentReachesTheProgramAndReplacesItsNamesakes) {
  test_support::ScopedEnv kept("MARVOK_TEST_KEPT", "parent");
  test_support::ScopedEnv replaced("MARVOK_TEST_REPLACED", "parent");
  test_support::ScopedEnv added("MARVOK_TEST_ADDED", nullptr);
  const struct {
    const char* name;
    EnvironmentVariables extra;
    std::vector<std::string> seen;
  } cases[] = {
      {"no extra variables", {}, {"MARVOK_TEST_KEPT=parent", "MARVOK_TEST_REPLACED=parent"}},
      {"one replaced, one added",
       {{"MARVOK_TEST_REPLACED", "child"}, {"MARVOK_TEST_ADDED", "a=b c"}},
       {"MARVOK_TEST_ADDED=a=b c", "MARVOK_TEST_KEPT=parent", "MARVOK_TEST_REPLACED=child"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ScratchDir dir;
    const std::string listing = dir / "environment";
    SpawnLauncher launcher;
    // env prints the environment exactly as the program received it, one variable a line.
    ASSERT_THAT(WithOutputTo(listing, [&] { return launcher.Start("env", {}, c.extra); }), IsOk());
    WaitUntilAllEnded(launcher);
    std::vector<std::string> seen;
    std::istringstream lines(test_support::ReadTextFile(listing));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("MARVOK_TEST_")) seen.push_back(line);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.seen);
    // The launching process keeps its own environment.
    EXPECT_STREQ(std::getenv("MARVOK_TEST_REPLACED"), "parent");
    EXPECT_EQ(std::getenv("MARVOK_TEST_ADDED"), nullptr);
  }
}

TEST(SpawnLauncherTest, AProgramThatCannotStartFails) {
  SpawnLauncher launcher;
  // A missing program is kNotFound, so that the hand-off can look for another one.
  const struct {
    const char* program;
    base::StatusCode code;
  } cases[] = {{"marvok-no-such-program", base::StatusCode::kNotFound},
               {"/nonexistent/cvxinst", base::StatusCode::kNotFound},
               {"/tmp", base::StatusCode::kToolFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_THAT(launcher.Start(c.program, {"/tmp/DOCS.CVD"}, {}),
                StatusIs(c.code, StartsWith(std::string("프로그램을 실행할 수 없습니다: ") +
                                            c.program + " (")));
  }
  EXPECT_EQ(launcher.RunningPrograms(), 0u);
}

// Sets TZ for the life of the object and makes the C library read it at once.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    env_.emplace("TZ", zone);
    ::tzset();
  }
  ~ScopedTimeZone() {
    env_.reset();
    ::tzset();
  }

 private:
  std::optional<test_support::ScopedEnv> env_;
};

// "YYYYMMDDHHMMSS" of a broken-down time, by the C library's own formatting.
std::string Stamp(const std::tm& t) {
  char text[32];
  EXPECT_EQ(std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &t), 14u);
  return text;
}

// Fixed-offset zones (POSIX TZ: the offset is what to add to the local time to get UTC), far
// enough from UTC that the hour, and near midnight the date, differ from it.
constexpr struct {
  const char* tz;
  long offset_seconds;  // local time minus UTC
} kZones[] = {{"MVK-13", 13 * 3600}, {"MVK+11", -11 * 3600}, {"MVK-5:30", 5 * 3600 + 1800}};

TEST(SystemClockTest, NowIsTheLocalTimeOfTheCurrentSecond) {
  const test_support::ScopedEnv no_fixed_moment("SOURCE_DATE_EPOCH", nullptr);
  for (const auto& zone : kZones) {
    SCOPED_TRACE(zone.tz);
    ScopedTimeZone time_zone(zone.tz);
    // The clock reads the time itself: read it between two reads of the same second.
    LocalTime now;
    std::time_t before = 0;
    std::time_t after = 1;
    for (int attempt = 0; attempt < 100 && before != after; ++attempt) {
      before = std::time(nullptr);
      now = SystemClock().Now();
      after = std::time(nullptr);
    }
    ASSERT_EQ(before, after);
    EXPECT_GE(now.year, 2024);
    ASSERT_EQ(FormatTimestamp(now).size(), 14u);
    // UTC moved by the zone's offset, independently of the C library's zone handling...
    const std::time_t shifted = before + zone.offset_seconds;
    std::tm utc{};
    ASSERT_NE(::gmtime_r(&shifted, &utc), nullptr);
    EXPECT_EQ(FormatTimestamp(now), Stamp(utc));
    // ...and the C library's local time of the same second.
    std::tm local{};
    ASSERT_NE(::localtime_r(&before, &local), nullptr);
    EXPECT_EQ(FormatTimestamp(now), Stamp(local));
  }
}

TEST(SystemClockTest, LocalTimeOfKnownMoments) {
  const struct {
    std::time_t moment;
    const char* tz;
    const char* stamp;
  } cases[] = {
      {946684800, "UTC0", "20000101000000"},       // 2000-01-01 00:00:00 UTC
      {946684800, "MVK-13", "20000101130000"},     // the same moment east of UTC
      {946684800, "MVK+11", "19991231130000"},     // and west of it: the day before
      {1721053805, "MVK-5:30", "20240715200005"},  // 2024-07-15 14:30:05 UTC
      {1704067199, "MVK-13", "20240101125959"},    // 2023-12-31 23:59:59 UTC
      {1704067199, "MVK+11", "20231231125959"},    // December stays 12
      {1709208000, "MVK+11", "20240229010000"},    // 2024-02-29 12:00:00 UTC
      {1709208000, "MVK-13", "20240301010000"},    // past the leap day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + std::to_string(c.moment));
    ScopedTimeZone time_zone(c.tz);
    EXPECT_EQ(FormatTimestamp(LocalTimeOf(c.moment)), c.stamp);
  }
}

TEST(SystemClockTest, SourceDateEpochFixesEveryStampInLocalTime) {
  ScopedTimeZone time_zone("MVK-13");
  {
    const test_support::ScopedEnv epoch("SOURCE_DATE_EPOCH", "946684800");
    SystemClock clock;
    EXPECT_EQ(FormatTimestamp(clock.Now()), "20000101130000");
    EXPECT_EQ(FormatTimestamp(clock.Now()), "20000101130000");
  }
  // Both systems' clocks read the value through platform::ParseSourceDateEpoch.
  const struct {
    const char* text;
    std::optional<std::int64_t> moment;
  } cases[] = {
      {"946684800", 946684800},
      {"0", 0},
      {"253402300799", 253402300799},  // the last second of 9999
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-1", std::nullopt},
      {"5 ", std::nullopt},
      {" 1", std::nullopt},
      {"+1", std::nullopt},
      {"12x", std::nullopt},
      {"1e9", std::nullopt},
      {"253402300800", std::nullopt},         // 10000-01-01: 18-digit ids
      {"67768036191676799", std::nullopt},    // the last second a 32-bit tm_year holds
      {"9223372036854775807", std::nullopt},  // INT64_MAX
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::ParseSourceDateEpoch(c.text), c.moment);
  }
  // A malformed value leaves the clock running.
  const test_support::ScopedEnv epoch("SOURCE_DATE_EPOCH", "soon");
  EXPECT_GE(SystemClock().Now().year, 2024);
}

TEST(FormatTimestampTest, FourteenDigitsWithTheMonthAsWritten) {
  const struct {
    LocalTime time;
    const char* text;
  } cases[] = {
      {{2000, 1, 5, 3, 4, 9}, "20000105030409"},
      {{2024, 12, 31, 23, 59, 59}, "20241231235959"},
      {{1999, 10, 1, 0, 0, 0}, "19991001000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimestamp(c.time), c.text);
}

// The children of this process that have ended and not been collected.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    std::istringstream rest(text.substr(text.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && state == 'Z' && parent == ::getpid()) ++zombies;
  }
  return zombies;
}

// Each program is collected as it ends, with no later Start or RunningPrograms to do it; waiting
// for the programs ends once the last one has ended.
TEST(SpawnLauncherTest, CollectsEachProgramAsItEnds) {
  test_support::ScratchDir dir;
  const std::string waiter = dir / "waiter";
  const std::string release = dir / "release";
  WriteScript(waiter, "#!/bin/sh\nwhile [ ! -e \"$1\" ]; do sleep 0.01; done\n");
  SpawnLauncher launcher;
  ASSERT_THAT(launcher.Start("true", {}, {}), IsOk());
  ASSERT_THAT(launcher.Start(waiter, {release}, {}), IsOk());
  EXPECT_FALSE(launcher.WaitForPrograms(std::chrono::milliseconds(0)));  // the waiter runs
  test_support::WriteTextFile(release, "");
  ASSERT_TRUE(launcher.WaitForPrograms(std::chrono::minutes(1)));
  EXPECT_EQ(ZombieChildren(), 0);
  EXPECT_EQ(launcher.RunningPrograms(), 0u);
}

// Each watched program's end is told once, with its exit status or the signal that ended it, by
// the time the wait for the programs is over; an unwatched start tells nothing.
TEST(SpawnLauncherTest, TellsHowEachWatchedProgramEnded) {
  const struct {
    const char* name;
    std::string script;
    ProgramEnd end;
  } cases[] = {
      {"exit 0", "exit 0", {ProgramEnd::Kind::kExited, 0}},
      {"exit 3", "exit 3", {ProgramEnd::Kind::kExited, 3}},
      {"killed", "kill -9 $$", {ProgramEnd::Kind::kSignalled, 9}},
      {"terminated", "kill -TERM $$", {ProgramEnd::Kind::kSignalled, 15}},
  };
  SpawnLauncher launcher;
  std::mutex mutex;
  std::vector<std::pair<std::string, ProgramEnd>> told;
  for (const auto& c : cases) {
    ASSERT_THAT(launcher.StartWatched("sh", {"-c", c.script}, {},
                                      [&, name = std::string(c.name)](const ProgramEnd& end) {
                                        const std::lock_guard lock(mutex);
                                        told.emplace_back(name, end);
                                      }),
                IsOk());
  }
  ASSERT_THAT(launcher.Start("sh", {"-c", "exit 5"}, {}), IsOk());
  ASSERT_TRUE(launcher.WaitForPrograms(std::chrono::minutes(1)));
  const std::lock_guard lock(mutex);
  ASSERT_EQ(told.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = std::find_if(told.begin(), told.end(),
                                 [&](const auto& entry) { return entry.first == c.name; });
    ASSERT_NE(it, told.end());
    EXPECT_EQ(it->second, c.end);
  }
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
    EXPECT_EQ(platform::ArgumentText(
                  platform::ArgumentWords(static_cast<int>(words.size()), argv.data())),
              c.text);
  }
}

}  // namespace
}  // namespace platform::posix
