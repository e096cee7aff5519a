/*
 * Start-up checks that look at the environment, the code page and the settings file and turn a bad
 * state into a message plus a failed Status. The Check functions return Ok without showing
 * anything when all is well. WindowCanOpen only answers yes or no; the two Refuse functions are
 * the messages for a run that cannot have a window. Nothing here ends the program: the caller acts
 * on the returned Status. The environment, clock and message output are passed in, so the checks
 * keep no state between calls.
 */
#include "app/start_checks.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/escape_text.h"

namespace app {
namespace {

using base::Status;
using platform::MessageIcon;

constexpr std::string_view kProgramEnds = "\r\n프로그램을 종료합니다.";
constexpr std::string_view kSourceDateEpochRule =
    "\r\n1970년 1월 1일 0시(UTC)부터 센 초를 숫자로만 적어야 하며, 그 날짜는 9999년을 넘을 수 "
    "없습니다.";
constexpr int kLastFourDigitYear = 9999;

// Qt platforms that open their windows without a display server.
constexpr std::string_view kDisplayFree[] = {"offscreen", "minimal",      "minimalegl", "linuxfb",
                                             "eglfs",     "vkkhrdisplay", "vnc"};

// A variable set to the empty string counts as not set, so DISPLAY= gives no display.
bool IsSet(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr && *value != '\0';
}

// One entry of QT_QPA_PLATFORM's ";"-separated list, without its ":options".
bool PlatformCanOpen(std::string_view entry, const EnvironmentLookup& environment) {
  // Without a colon, find gives npos and the whole entry is kept; "vnc:size=800x600" becomes
  // "vnc".
  entry = entry.substr(0, entry.find(':'));
  // An empty entry, such as the one after the semicolon in "xcb;", names no platform and must not
  // reach the final return true.
  if (entry.empty()) return false;
  for (std::string_view free : kDisplayFree) {
    if (entry == free) return true;
  }
  if (entry == "xcb") return IsSet(environment, "DISPLAY");
  // A prefix match, so variants such as "wayland-egl" need WAYLAND_DISPLAY too.
  if (entry.starts_with("wayland")) return IsSet(environment, "WAYLAND_DISPLAY");
  return true;  // a platform we do not know: Qt decides
}

}  // namespace

Status CheckSourceDateEpoch(const char* value, platform::Clock& clock,
                            platform::Messages& messages) {
  if (value == nullptr) return Status::Ok();
  // Only null means not set; an empty value still goes to the parser. The clock is asked only once
  // the value has parsed. Year 9999 passes and 10000 is refused.
  if (platform::ParseSourceDateEpoch(value) && clock.Now().year <= kLastFourDigitYear) {
    return Status::Ok();
  }
  const std::string shown = base::MessageText(value);
  messages.Show(std::string(platform::kSourceDateEpochVariable) + " 값이 올바르지 않습니다: " +
                    shown + std::string(kSourceDateEpochRule) + std::string(kProgramEnds),
                platform::kErrorTitle, MessageIcon::kStop);
  return Status::Failed(std::string(platform::kSourceDateEpochVariable) + "=" + shown +
                        ": names no moment with a four-digit year");
}

Status CheckCodePage(const platform::CodePage& code_page, platform::Messages& messages) {
  const platform::CodePageFault fault = code_page.Fault();
  if (fault == platform::CodePageFault::kNone) return Status::Ok();
  const std::string value = base::MessageText(code_page.Name());
  std::string text = "환경 변수 MARVOK_CODEPAGE의 값 \"" + value + "\"은(는) 쓸 수 없습니다: ";
  switch (fault) {
    case platform::CodePageFault::kUnknownEncoding:
      text += "iconv가 알지 못하는 인코딩입니다.";
      break;
    case platform::CodePageFault::kNotLoaded:
      text += "변환기를 불러오지 못했습니다 (" + base::MessageText(code_page.FaultReason()) + ").";
      break;
    case platform::CodePageFault::kNotAscii:
    // kNone has already returned above; its label here only keeps the switch complete.
    case platform::CodePageFault::kNone:
      text +=
          "ASCII 문자를 한 바이트씩 그대로 쓰지 않는 인코딩입니다 (CP949, CP1252처럼 "
          "ASCII를 그대로 두는 코드 페이지를 쓰십시오).";
      break;
  }
  messages.Show(text + std::string(kProgramEnds), platform::kErrorTitle, MessageIcon::kStop);
  return Status::Failed("MARVOK_CODEPAGE=" + value + ": the code page cannot be used");
}

Status CheckSettingsFile(const std::string& path, platform::Messages& messages) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Tested before error, because looking up a missing file can set error as well. The lookup
  // follows links, so a link whose target is gone also counts as missing.
  if (status.type() == std::filesystem::file_type::not_found) return Status::Ok();
  std::string reason;
  if (error) {
    reason = error.message();
  } else if (status.type() != std::filesystem::file_type::regular) {
    reason = "일반 파일이 아닙니다";
  } else {
    // Asked only for a regular file, since the size of other kinds has no portable meaning. A file
    // of 1048576 bytes passes and one of 1048577 is refused.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
      reason = error.message();
    } else if (size > kMaxSettingsFileBytes) {
      reason = "1 MiB보다 큽니다 (" + std::to_string(size) + " 바이트)";
    } else {
      return Status::Ok();
    }
  }
  // A warning without kProgramEnds, unlike the two checks above: the run goes on with default
  // settings.
  messages.Show("설정 파일 " + base::MessageText(path) + "을(를) 읽지 않습니다: " + reason +
                    ".\r\n기본 설정으로 실행하며, 이번 실행에서는 설정을 저장하지 않습니다.",
                platform::kErrorTitle, MessageIcon::kWarning);
  return Status::Failed("the settings file " + path + " is not used");
}

bool WindowCanOpen(const EnvironmentLookup& environment) {
  const char* platforms = environment("QT_QPA_PLATFORM");
  if (platforms != nullptr && *platforms != '\0') {
    std::string_view list(platforms);
    // One entry that can open is enough. With "wayland;xcb" and only DISPLAY set, the first entry
    // fails and the second returns true. When none can open, the result is false without trying
    // the plain display test below, because the list overrides it.
    while (true) {
      const std::size_t end = list.find(';');
      if (PlatformCanOpen(list.substr(0, end), environment)) return true;
      if (end == std::string_view::npos) return false;
      list.remove_prefix(end + 1);
    }
  }
  return IsSet(environment, "DISPLAY") || IsSet(environment, "WAYLAND_DISPLAY");
}

Status RefuseWindow(platform::Messages& messages) {
  messages.Show(
      "창을 열 수 없습니다: 화면이 없습니다 (DISPLAY도 WAYLAND_DISPLAY도 설정되어 있지 "
      "않습니다).\r\n창 없이 문서를 만들려면 다음 가운데 하나로 실행하십시오.\r\n"
      "  marvok --files 파일...\r\n"
      "  marvok -f 목록파일\r\n"
      "  marvok '제목/경로/설명[/제목/경로/설명...]'",
      platform::kErrorTitle, MessageIcon::kStop);
  return Status::Failed("no window can be opened: no display");
}

// The platform branch chooses only the text; both branches define kText, so the message and the
// Status after them are shared.
Status RefuseWindowInThisBuild(platform::Messages& messages) {
  // The batch forms as this system's shell takes them.
#if defined(_WIN32)
  constexpr char kText[] =
      "이 Windows판에는 창이 없습니다.\r\n문서를 만들려면 다음 가운데 하나로 실행하십시오.\r\n"
      "  marvok.exe --files 파일...\r\n"
      "  marvok.exe -f 목록파일\r\n"
      "  marvok.exe \"제목/경로/설명[/제목/경로/설명...]\"";
#else
  constexpr char kText[] =
      "이 판에는 창이 없습니다.\r\n문서를 만들려면 다음 가운데 하나로 실행하십시오.\r\n"
      "  marvok --files 파일...\r\n"
      "  marvok -f 목록파일\r\n"
      "  marvok '제목/경로/설명[/제목/경로/설명...]'";
#endif
  messages.Show(kText, platform::kErrorTitle, MessageIcon::kStop);
  return Status::Failed("this build has no window");
}

}  // namespace app
