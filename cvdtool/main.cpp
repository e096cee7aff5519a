// cvdtool: inspects, verifies and extracts the table files that Marvok writes.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/escape_text.h"
#include "cvdtool/cli.h"
#include "platform/system_services.h"

namespace {

// Starts the tool and turns its outcome into an exit code. Both entry points pass their native
// arguments to Main, which sets up the streams and the language before it prints anything, then
// converts the arguments and builds the system services. A code page that reports a fault ends the
// run with kExitProblem; otherwise cvdtool::Run takes over and its result is returned. An
// exception derived from std::exception becomes a message and the same kExitProblem.
int Main(int argc, platform::NativeArgument* argv) {
  try {
    platform::UseUtf8StandardStreams();
    platform::UseUsersLanguage();
    const std::vector<std::string> args = platform::ArgumentWords(argc, argv);
    platform::SystemServices system = platform::MakeSystemServices();
    const platform::CodePage& code_page = *system.code_page;
    if (code_page.Fault() != platform::CodePageFault::kNone) {
      // The reason kept for a fault that neither branch below words differently.
      std::string why = "ASCII 문자를 한 바이트씩 그대로 쓰지 않는 인코딩입니다";
      if (code_page.Fault() == platform::CodePageFault::kUnknownEncoding) {
        why = "iconv가 알지 못하는 인코딩입니다";
      } else if (code_page.Fault() == platform::CodePageFault::kNotLoaded) {
        why = "변환기를 불러오지 못했습니다 (" + code_page.FaultReason() + ")";
      }
      std::cerr << "cvdtool: 환경 변수 MARVOK_CODEPAGE의 값 \""
                << base::MessageText(code_page.Name())
                << "\"은(는) 쓸 수 없습니다: " << base::MessageText(why) << "\n";
      return cvdtool::kExitProblem;
    }
    return cvdtool::Run(args, std::cout, std::cerr, code_page, *system.files);
  } catch (const std::exception& e) {
    std::cerr << "cvdtool: 예기치 않은 오류로 끝납니다: " << base::MessageText(e.what()) << "\n";
    return cvdtool::kExitProblem;
  }
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) { return Main(argc, argv); }
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
