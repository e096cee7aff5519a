/*
 * Starts real programs through the launcher and checks what they received, how long they are
 * waited for and how their end is told. The started program is this test program itself: a static
 * initializer looks at the command line before main and, for one of three switches, echoes its
 * words and environment to a file, waits for a file to appear, or exits with a given code. Parent
 * and child share nothing but files and exit codes, so a test waits for the program to end before
 * it reads an echo.
 */
#include "platform/win32/windows_launcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/wide_text.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

// The C runtime's own split of the command line into words.
struct CrtStartupInfo {
  // The runtime reads this structure by its layout, so it must remain a single int.
  int new_mode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expand_wildcards,
                              CrtStartupInfo* info);

namespace platform::win32 {
namespace {

using test_support::IsOk;
using test_support::ReadTextFile;
using test_support::ScopedEnv;
using test_support::ScratchDir;
using test_support::StatusIs;
using test_support::WriteTextFile;
using ::testing::StartsWith;

// The test program doubles as the started program. Started as
//   <program> --marvok-echo <file> <words>...
// it writes the number of words, each word in brackets and its MARVOK_TEST_ variables, one a line,
// to <file>; started as
//   <program> --marvok-wait <release> <outcome>
// it waits until <release> exists (about a minute at most) and then writes "released" to <outcome>;
// started as
//   <program> --marvok-exit <code>
// it exits with <code>.
// Either way it ends before the tests begin.
void WriteFileOrExit(const std::wstring& path, const std::string& bytes) {
  // Sharing mode 0 keeps others from opening the file until it is closed, so a half-written text
  // cannot be read.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // The child has no way to report a failure; the parent notices the missing text.
  if (file == INVALID_HANDLE_VALUE) ::ExitProcess(3);
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

// Runs before main, so the runtime is asked for the words directly instead of waiting for main's
// argv.
const bool kStartedAsChild = [] {
  int argc = 0;
  wchar_t** argv = nullptr;
  wchar_t** env = nullptr;
  CrtStartupInfo info{0};
  // Wildcard expansion is off, so "*.CVD" arrives as it was sent. With fewer than three words no
  // switch can apply and the tests run normally.
  if (__wgetmainargs(&argc, &argv, &env, 0, &info) != 0 || argc < 3) return false;
  if (std::wcscmp(argv[1], L"--marvok-echo") == 0) {
    // The program, the switch and the file are not counted: two words to echo make argc 5 and the
    // first line "2".
    std::string text = std::to_string(argc - 3) + "\n";
    for (int i = 3; i < argc; ++i) text += "[" + FromWide(argv[i]) + "]\n";
    std::vector<std::string> variables;
    wchar_t* strings = ::GetEnvironmentStringsW();
    // The block is a row of NUL-terminated strings ended by an empty one, so each step skips a
    // string and its terminator.
    for (const wchar_t* p = strings; *p != L'\0'; p += std::wcslen(p) + 1) {
      // Compares the 12 characters of the prefix without regard to case, so a variable spelled
      // "Marvok_Test_Kept" is listed too.
      if (::CompareStringOrdinal(p, 12, L"MARVOK_TEST_", 12, TRUE) == CSTR_EQUAL) {
        variables.push_back(FromWide(p));
      }
    }
    ::FreeEnvironmentStringsW(strings);
    // Sorting makes the text independent of the block's order. Capitals sort first, so
    // "MARVOK_TEST_REPLACED" comes before "Marvok_Test_Kept".
    std::sort(variables.begin(), variables.end());
    for (const std::string& variable : variables) text += variable + "\n";
    WriteFileOrExit(argv[2], text);
    ::ExitProcess(0);
  }
  if (std::wcscmp(argv[1], L"--marvok-exit") == 0) {
    ::ExitProcess(static_cast<UINT>(std::wcstoul(argv[2], nullptr, 0)));
  }
  if (std::wcscmp(argv[1], L"--marvok-wait") == 0 && argc == 4) {
    // 6000 rounds of 10 ms make about a minute, so a child whose parent died does not stay for
    // ever.
    for (int i = 0; i < 6000; ++i) {
      if (::GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES) {
        WriteFileOrExit(argv[3], "released");
        ::ExitProcess(0);
      }
      ::Sleep(10);
    }
    // A different text lets the parent tell a timeout from a proper release.
    WriteFileOrExit(argv[3], "gave up");
    ::ExitProcess(1);
  }
  return false;
}();

std::string ThisProgram() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A cut path fills the whole buffer, so a length below its size means that the path is
    // complete. Otherwise the buffer is doubled and the call repeated.
    if (length < path.size()) {
      path.resize(length);
      return FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

// What the echo child writes for `words` and `variables`.
std::string Echoed(const std::vector<std::string>& words,
                   const std::vector<std::string>& variables = {}) {
  // Must match the child's format exactly: the word "x" gives "1\n[x]\n". The count and the
  // brackets expose words that were split, joined or trimmed.
  std::string text = std::to_string(words.size()) + "\n";
  for (const std::string& word : words) text += "[" + word + "]\n";
  for (const std::string& variable : variables) text += variable + "\n";
  return text;
}

std::vector<std::string> EchoArguments(const std::string& file, std::vector<std::string> words) {
  words.insert(words.begin(), {"--marvok-echo", file});
  return words;
}

// Spaces, tabs, line ends and quotes force quoting. Backslashes matter just before a quote: n of
// them become 2n + 1 before a quote in the text and 2n before the closing one. Elsewhere they are
// left alone.
TEST(CommandLineTest, QuotesByTheRulesOfTheCRuntime) {
  const struct {
    std::vector<std::wstring> arguments;
    std::wstring line;  // after the quoted program
  } cases[] = {
      {{}, L""},
      {{L"-f", L"list.txt"}, L" -f list.txt"},
      {{L"two words"}, L" \"two words\""},
      {{L"tab\there"}, L" \"tab\there\""},
      {{L"line\nend"}, L" \"line\nend\""},
      {{L""}, L" \"\""},
      {{L"", L"x"}, L" \"\" x"},
      {{L"say \"hi\""}, L" \"say \\\"hi\\\"\""},
      {{L"\""}, L" \"\\\"\""},
      {{L"C:\\dir\\file"}, L" C:\\dir\\file"},  // backslashes alone stay as they are
      {{L"C:\\dir\\"}, L" C:\\dir\\"},
      {{L"C:\\my dir\\"}, L" \"C:\\my dir\\\\\""},  // doubled before the closing quote
      {{L"a\\\"b"}, L" \"a\\\\\\\"b\""},            // one backslash and a quote: three and \"
      {{L"a\\\\\"b c"}, L" \"a\\\\\\\\\\\"b c\""},  // two backslashes and a quote: five and \"
      {{L"\\\\server\\share"}, L" \\\\server\\share"},
      {{L"\uC81C\uBAA9 \uD30C\uC77C.txt"}, L" \"\uC81C\uBAA9 \uD30C\uC77C.txt\""},
      {{L"\uD55C\uAE00"}, L" \uD55C\uAE00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FromWide(c.line));
    // The program is quoted here in each case, as its path has a space.
    EXPECT_EQ(CommandLine(L"C:\\Program Files\\cvxinst.exe", c.arguments),
              L"\"C:\\Program Files\\cvxinst.exe\"" + c.line);
  }
}

TEST(WindowsLauncherTest, EachArgumentReachesTheProgramAsOneWord) {
  ScratchDir dir;
  const std::string file = dir / "words.txt";
  // Besides quotes and backslashes, the list holds wildcards, a %variable% and shell separators,
  // which must arrive unexpanded because no shell stands between. The last word needs a surrogate
  // pair in UTF-16.
  const std::vector<std::string> words = {
      "Z:\\tmp\\DOCS.CVD", "two words", "",        "tab\there",     "*.CVD",        "%PATH%",
      "it's \"quoted\"",   "\"",        "\\\"",    "a\\\\\"b",      "C:\\my dir\\", "C:\\dir\\",
      "\\\\server\\share", "-x",        "a;b|c&d", "제목 파일.txt", "한글",         "😀"};
  WindowsLauncher launcher;
  ASSERT_THAT(launcher.Start(ThisProgram(), EchoArguments(file, words), {}), IsOk());
  ASSERT_TRUE(launcher.WaitForPrograms(std::chrono::minutes(2)));
  EXPECT_EQ(ReadTextFile(file), Echoed(words));
}

// The stem has no ".exe", so the launcher must supply the extension while it searches PATH.
TEST(WindowsLauncherTest, FindsTheProgramOnThePathWithoutItsExtension) {
  ScratchDir dir;
  const std::filesystem::path program = test_support::PathOf(ThisProgram());
  const std::string folder = test_support::Utf8Of(program.parent_path());
  const std::string name = test_support::Utf8Of(program.stem());
  const wchar_t* old_path = ::_wgetenv(L"PATH");
  // This program's folder goes first, so its name is found there before any namesake; the old
  // entries follow unchanged.
  const ScopedEnv path("PATH",
                       (folder + ";" + (old_path != nullptr ? FromWide(old_path) : "")).c_str());
  const std::string file = dir / "words.txt";
  WindowsLauncher launcher;
  ASSERT_THAT(launcher.Start(name, EchoArguments(file, {"C:\\a b\\DOCS.CVD"}), {}), IsOk());
  ASSERT_TRUE(launcher.WaitForPrograms(std::chrono::minutes(2)));
  EXPECT_EQ(ReadTextFile(file), Echoed({"C:\\a b\\DOCS.CVD"}));
}

TEST(WindowsLauncherTest, TheExtraEnvironmentReachesTheProgramAndReplacesItsNamesakes) {
  const ScopedEnv kept("MARVOK_TEST_KEPT", "parent");
  const ScopedEnv replaced("MARVOK_TEST_REPLACED", "parent");
  // Null leaves the variable unset in the parent, so seeing it in the child proves that it came
  // from the extra ones.
  const ScopedEnv added("MARVOK_TEST_ADDED", nullptr);
  // The value "a=b c" checks that the first "=" alone separates name and value. The last case
  // checks that names match without regard to case and that the new spelling wins.
  const struct {
    const char* name;
    EnvironmentVariables extra;
    std::vector<std::string> seen;
  } cases[] = {
      {"no extra variables", {}, {"MARVOK_TEST_KEPT=parent", "MARVOK_TEST_REPLACED=parent"}},
      {"one replaced, one added",
       {{"MARVOK_TEST_REPLACED", "child"}, {"MARVOK_TEST_ADDED", "a=b c 한글"}},
       {"MARVOK_TEST_ADDED=a=b c 한글", "MARVOK_TEST_KEPT=parent", "MARVOK_TEST_REPLACED=child"}},
      {"replaced by a name in another case",
       {{"Marvok_Test_Kept", "child"}},
       {"MARVOK_TEST_REPLACED=parent", "Marvok_Test_Kept=child"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string file = dir / "environment.txt";
    WindowsLauncher launcher;
    ASSERT_THAT(launcher.Start(ThisProgram(), EchoArguments(file, {}), c.extra), IsOk());
    ASSERT_TRUE(launcher.WaitForPrograms(std::chrono::minutes(2)));
    EXPECT_EQ(ReadTextFile(file), Echoed({}, c.seen));
    // The launching process keeps its own environment.
    EXPECT_STREQ(std::getenv("MARVOK_TEST_REPLACED"), "parent");
    // The addition went into the child's environment alone.
    EXPECT_EQ(std::getenv("MARVOK_TEST_ADDED"), nullptr);
  }
}

TEST(WindowsLauncherTest, StartsWithoutWaitingForTheProgram) {
  ScratchDir dir;
  const std::string release = dir / "release";
  const std::string outcome = dir / "outcome";
  WindowsLauncher launcher;
  // The release file does not exist yet, so the child cannot end early and the checks below do not
  // depend on timing.
  ASSERT_THAT(launcher.Start(ThisProgram(), {"--marvok-wait", release, outcome}, {}), IsOk());
  EXPECT_EQ(launcher.RunningPrograms(), 1u);  // still running
  // A limit of zero merely asks; a program still running gives false.
  EXPECT_FALSE(launcher.WaitForPrograms(std::chrono::milliseconds(0)));
  EXPECT_FALSE(std::filesystem::exists(test_support::PathOf(outcome)));
  WriteTextFile(release, "");
  ASSERT_TRUE(launcher.WaitForPrograms(std::chrono::minutes(2)));
  EXPECT_EQ(launcher.RunningPrograms(), 0u);
  EXPECT_EQ(ReadTextFile(outcome), "released");
}

// Windows waits for at most 64 handles at once.
TEST(WindowsLauncherTest, WaitsForMoreProgramsThanOneWaitHolds) {
  ScratchDir dir;
  WindowsLauncher launcher;
  // Two more than one wait can hold, so the launcher has to wait in more than one group.
  constexpr int kPrograms = 66;
  for (int i = 0; i < kPrograms; ++i) {
    ASSERT_THAT(launcher.Start(ThisProgram(),
                               EchoArguments(dir / ("words-" + std::to_string(i)), {"x"}), {}),
                IsOk());
  }
  ASSERT_TRUE(launcher.WaitForPrograms(std::chrono::minutes(4)));
  EXPECT_EQ(launcher.RunningPrograms(), 0u);
  // Each program has its own file, so one that was lost or not waited for is named by its number.
  for (int i = 0; i < kPrograms; ++i) {
    EXPECT_EQ(ReadTextFile(dir / ("words-" + std::to_string(i))), Echoed({"x"})) << i;
  }
}

// Each watched program's exit code is told once, an exception code as it is; an unwatched start
// tells nothing.
TEST(WindowsLauncherTest, TellsHowEachWatchedProgramEnded) {
  // 0xC0000005 is the code of an access violation. It is passed to the child as the decimal
  // 3221225477.
  const std::vector<std::uint32_t> codes = {0, 3, 0xC0000005};
  WindowsLauncher launcher;
  std::mutex mutex;
  std::condition_variable changed;
  // Filled by callbacks on other threads, so it is touched only under `mutex`. Each entry carries
  // the code asked for, because the programs may end in any order.
  std::vector<std::pair<std::uint32_t, ProgramEnd>> told;
  for (const std::uint32_t code : codes) {
    ASSERT_THAT(launcher.StartWatched(ThisProgram(), {"--marvok-exit", std::to_string(code)}, {},
                                      [&, code](const ProgramEnd& end) {
                                        {
                                          // Released before the notification, so the woken thread
                                          // does not at once block on the mutex.
                                          const std::lock_guard lock(mutex);
                                          told.emplace_back(code, end);
                                        }
                                        changed.notify_all();
                                      }),
                IsOk());
  }
  ASSERT_THAT(launcher.Start(ThisProgram(), {"--marvok-exit", "5"}, {}), IsOk());
  ASSERT_TRUE(launcher.WaitForPrograms(std::chrono::minutes(2)));
  std::unique_lock lock(mutex);
  // The telling follows the end on a thread of its own.
  ASSERT_TRUE(
      changed.wait_for(lock, std::chrono::minutes(1), [&] { return told.size() >= codes.size(); }));
  // Equality also catches a code told twice or a telling for the unwatched start, as far as it has
  // arrived by now.
  ASSERT_EQ(told.size(), codes.size());
  for (const auto& [code, end] : told) {
    SCOPED_TRACE(code);
    // Widened from an unsigned value, the exception code stays positive instead of turning into a
    // negative number.
    EXPECT_EQ(end, (ProgramEnd{ProgramEnd::Kind::kExited, static_cast<std::int64_t>(code)}));
  }
}

TEST(WindowsLauncherTest, AProgramThatCannotStartFails) {
  ScratchDir dir;
  // A missing program is kNotFound, so that the hand-off can look for another one.
  const struct {
    // The first three name nothing that exists. The last is an existing folder, which is found but
    // cannot be run, so its status differs.
    std::string program;
    base::StatusCode code;
  } cases[] = {{"marvok-no-such-program", base::StatusCode::kNotFound},
               {"C:\\nonexistent\\cvxinst", base::StatusCode::kNotFound},
               {dir / "cvxinst.exe", base::StatusCode::kNotFound},
               {dir.path(), base::StatusCode::kToolFailed}};
  WindowsLauncher launcher;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_THAT(launcher.Start(c.program, {"C:\\DOCS.CVD"}, {}),
                StatusIs(c.code, StartsWith("프로그램을 실행할 수 없습니다: " + c.program + " (")));
  }
  // Failed starts leave no entry behind, which is also why the wait with no time at all succeeds.
  EXPECT_EQ(launcher.RunningPrograms(), 0u);
  EXPECT_TRUE(launcher.WaitForPrograms(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace platform::win32
