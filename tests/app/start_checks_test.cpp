// The checks at start: the code page, the settings file and the display for the window.

#include "app/start_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fakes.h"
#include "tests/support/scratch_dir.h"

namespace app {
namespace {

using base::StatusCode;
using platform::CodePageFault;
using test_support::ScratchDir;

// Runs the start-up checks one at a time and compares the Status and the message box each leaves.
// The tests are tables of cases, and where a check reports through Messages, each case gets a
// fresh RecordingMessages, so a box from one case cannot be counted in another. A pass must leave
// no box and a refusal exactly one. WindowCanOpen shows nothing and takes its environment as a
// function, so the process environment stays untouched. FaultyCodePage serves the code page test
// by laying a chosen name and fault over Utf8CodePage.
class FaultyCodePage : public test_support::Utf8CodePage {
 public:
  FaultyCodePage(std::string name, CodePageFault fault) : name_(std::move(name)), fault_(fault) {}
  std::string Name() const override { return name_; }
  CodePageFault Fault() const override { return fault_; }
  // Only kNotLoaded comes with a reason from the system, and the expected message puts it in
  // brackets. The other faults return an empty text.
  std::string FaultReason() const override {
    return fault_ == CodePageFault::kNotLoaded ? "Cannot allocate memory" : "";
  }

 private:
  std::string name_;
  CodePageFault fault_;
};

TEST(StartChecksTest, ASourceDateEpochThatNamesNoFourDigitYearStopsTheStart) {
  // The tail shared by the refusals. It begins with a line break because the message puts the
  // offending value at the end of its first line.
  const std::string rule =
      "\r\n1970년 1월 1일 0시(UTC)부터 센 초를 숫자로만 적어야 하며, 그 날짜는 9999년을 넘을 수 "
      "없습니다.\r\n프로그램을 종료합니다.";
  const struct {
    const char* name;
    const char* value;
    // Set by hand, so a case can pick its time zone. 253402300799 passes when the clock gives
    // 9999-12-31 23:59:59 and is refused when it gives 10000-01-01 08:59:59, nine hours ahead, so
    // the local year counts too. The other refused values get an ordinary date in 2000, so their
    // refusal must come from the text or the number itself.
    platform::LocalTime local;  // what the clock makes of it
    // Null and "" differ here: an unset variable passes, while one set to an empty text is refused
    // and shown as empty. Control characters are expected as escapes, a newline as \n and ESC as
    // \x1B.
    const char* shown;          // the value in the message; null when the value is fine
  } cases[] = {
      {"not set", nullptr, {2000, 7, 15, 14, 30, 5}, nullptr},
      {"the first second", "0", {1970, 1, 1, 9, 0, 0}, nullptr},
      {"the last second", "253402300799", {9999, 12, 31, 23, 59, 59}, nullptr},
      {"not a number", "abc", {2000, 7, 15, 14, 30, 5}, "abc"},
      {"empty", "", {2000, 7, 15, 14, 30, 5}, ""},
      {"a sign", "-1", {2000, 7, 15, 14, 30, 5}, "-1"},
      {"a blank after it", "5 ", {2000, 7, 15, 14, 30, 5}, "5 "},
      {"past 9999", "253402300800", {2000, 7, 15, 14, 30, 5}, "253402300800"},
      {"past 9999 in local time", "253402300799", {10000, 1, 1, 8, 59, 59}, "253402300799"},
      {"controls", "1\n\x1B[2J\x07", {2000, 7, 15, 14, 30, 5}, "1\\n\\x1B[2J\\x07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeClock clock;
    clock.set_now(c.local);
    test_support::RecordingMessages messages;
    const base::Status s = CheckSourceDateEpoch(c.value, clock, messages);
    if (c.shown == nullptr) {
      EXPECT_TRUE(s.ok());
      EXPECT_TRUE(messages.boxes().empty());
      continue;
    }
    EXPECT_EQ(s.code(), StatusCode::kFailed);
    // ASSERT leaves the test at once, which keeps boxes()[0] below from reading an empty list.
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text,
              "SOURCE_DATE_EPOCH 값이 올바르지 않습니다: " + std::string(c.shown) + rule);
    EXPECT_EQ(messages.boxes()[0].icon, platform::MessageIcon::kStop);
  }
}

TEST(StartChecksTest, ACodePageThatCannotWriteTheTablesStopsTheStart) {
  const struct {
    const char* name;
    // The fault alone picks the sentence: CP949 passes with kNone and is refused with kNotLoaded.
    // The name is quoted in the message, with control bytes escaped.
    CodePageFault fault;
    const char* expected;  // the message; empty when the code page is fine
  } cases[] = {
      {"CP949", CodePageFault::kNone, ""},
      {"garbage", CodePageFault::kUnknownEncoding,
       "환경 변수 MARVOK_CODEPAGE의 값 \"garbage\"은(는) 쓸 수 없습니다: iconv가 알지 못하는 "
       "인코딩입니다.\r\n프로그램을 종료합니다."},
      {"CP949", CodePageFault::kNotLoaded,
       "환경 변수 MARVOK_CODEPAGE의 값 \"CP949\"은(는) 쓸 수 없습니다: 변환기를 불러오지 "
       "못했습니다 (Cannot allocate memory).\r\n프로그램을 종료합니다."},
      {"UTF-16\x1B[2J", CodePageFault::kNotAscii,
       "환경 변수 MARVOK_CODEPAGE의 값 \"UTF-16\\x1B[2J\"은(는) 쓸 수 없습니다: ASCII 문자를 한 "
       "바이트씩 그대로 쓰지 않는 인코딩입니다 (CP949, CP1252처럼 ASCII를 그대로 두는 코드 "
       "페이지를 쓰십시오).\r\n프로그램을 종료합니다."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::RecordingMessages messages;
    const base::Status s = CheckCodePage(FaultyCodePage(c.name, c.fault), messages);
    // Made a std::string first, since comparing two const char pointers would compare addresses
    // and not the text.
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(s.ok());
      EXPECT_TRUE(messages.boxes().empty());
      continue;
    }
    EXPECT_EQ(s.code(), StatusCode::kFailed);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, c.expected);
    EXPECT_EQ(messages.boxes()[0].title, "에러 발생");
  }
}

TEST(StartChecksTest, OnlyAMissingFileOrASmallRegularFileIsASettingsFile) {
  ScratchDir dir;
  { std::ofstream(dir / "small.ini") << "[Option]\nCompress=False\n"; }
  { std::ofstream(dir / "large.ini"); }
  // Grows the empty file without writing its contents. One byte over the limit of 1048576 gives
  // the 1048577 that the message must show.
  std::filesystem::resize_file(dir / "large.ini", kMaxSettingsFileBytes + 1);
  { std::ofstream(dir / "limit.ini"); }
  // The limit itself is still allowed: exactly 1048576 bytes pass.
  std::filesystem::resize_file(dir / "limit.ini", kMaxSettingsFileBytes);
  // Nobody writes to this pipe, so a check that opened it for plain reading would wait for ever.
  // ASSERT is needed because without the pipe the case would turn into a missing file, which
  // passes.
  ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "dir.ini");
  // /dev/zero reports a size of 0 and never ends when read, so the size limit could not refuse it;
  // the kind of file has to.
  std::filesystem::create_symlink("/dev/zero", dir / "zero.ini");
  const struct {
    const char* name;
    bool usable;
    const char* reason;
  } cases[] = {
      {"missing.ini", true, ""},
      {"small.ini", true, ""},
      {"limit.ini", true, ""},
      {"large.ini", false, "1 MiB보다 큽니다 (1048577 바이트)"},
      {"fifo.ini", false, "일반 파일이 아닙니다"},
      {"dir.ini", false, "일반 파일이 아닙니다"},
      {"zero.ini", false, "일반 파일이 아닙니다"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::RecordingMessages messages;
    const std::string path = dir / c.name;
    const base::Status s = CheckSettingsFile(path, messages);
    EXPECT_EQ(s.ok(), c.usable);
    if (c.usable) {
      EXPECT_TRUE(messages.boxes().empty());
      continue;
    }
    ASSERT_EQ(messages.boxes().size(), 1u);
    // Unlike the two checks above, whose messages announce the end of the program, this one says
    // that the run goes on with default settings and saves none.
    EXPECT_EQ(messages.boxes()[0].text,
              "설정 파일 " + path + "을(를) 읽지 않습니다: " + c.reason +
                  ".\r\n기본 설정으로 실행하며, 이번 실행에서는 설정을 저장하지 않습니다.");
  }
}

TEST(StartChecksTest, AWindowNeedsADisplayOrAPlatformWithoutOne) {
  using Env = std::map<std::string, std::string>;
  const struct {
    const char* name;
    // A variable left out of the map is unset, while one mapped to "" is set but empty; both count
    // as no display.
    Env env;
    // When QT_QPA_PLATFORM is set, it decides which display is needed: xcb is refused with only
    // WAYLAND_DISPLAY, and wayland with only DISPLAY. In a list one usable entry is enough, so
    // "wayland;xcb" opens with DISPLAY alone. Options after a colon do not change the platform's
    // name.
    bool can_open;
  } cases[] = {
      {"nothing set", {}, false},
      {"empty DISPLAY", {{"DISPLAY", ""}}, false},
      {"DISPLAY", {{"DISPLAY", ":0"}}, true},
      {"WAYLAND_DISPLAY", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, true},
      {"minimal with options", {{"QT_QPA_PLATFORM", "minimal:enable_fonts"}}, true},
      {"xcb without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, false},
      {"xcb with DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, true},
      {"wayland without its display", {{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":1"}}, false},
      {"a list, the second usable", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}}, true},
      {"a list, none usable", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, false},
      {"an empty QT_QPA_PLATFORM is unset", {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":1"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Env& env = c.env;
    // Behaves like getenv, with null for an unset name. The pointer it returns stays valid because
    // env refers to the map inside the case and is no copy of it.
    EXPECT_EQ(WindowCanOpen([&env](const char* name) -> const char* {
                const auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
              }),
              c.can_open);
  }
}

// Without a display, and in a build without the window, the refusal names the batch forms.
TEST(StartChecksTest, AWindowThatCannotOpenIsRefusedWithTheBatchForms) {
  const struct {
    const char* name;
    // Both refusals have the same signature, so one table can run them and hold them to the same
    // batch forms.
    base::Status (*refuse)(platform::Messages&);
    const char* reason;
  } cases[] = {
      {"no display", RefuseWindow, "창을 열 수 없습니다"},
      {"a build without the window", RefuseWindowInThisBuild, "이 판에는 창이 없습니다"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::RecordingMessages messages;
    EXPECT_EQ(c.refuse(messages).code(), StatusCode::kFailed);
    ASSERT_EQ(messages.boxes().size(), 1u);
    const std::string& text = messages.boxes()[0].text;
    // rfind with position 0 can match only at the very start, so the reason has to open the
    // message.
    EXPECT_EQ(text.rfind(c.reason, 0), 0u) << text;
    EXPECT_NE(text.find("marvok -f 목록파일"), std::string::npos) << text;
    EXPECT_NE(text.find("marvok --files 파일..."), std::string::npos) << text;
    EXPECT_NE(text.find("marvok '제목/경로/설명"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace app
