// cvdtool: inspects, verifies and extracts the table files that Marvok writes.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/escape_text.h"
#include "cvdtool/cli.h"
#include "platform/system_services.h"

namespace {

int Main(int argc, platform::NativeArgument* argv) {
  try {
    platform::UseUtf8StandardStreams();
    platform::UseUsersLanguage();
    const std::vector<std::string> args = platform::ArgumentWords(argc, argv);
    platform::SystemServices system = platform::MakeSystemServices();
    const platform::CodePage& code_page = *system.code_page;
    if (code_page.Fault() != platform::CodePageFault::kNone) {
      std::string why = "this encoding does not keep ASCII as single bytes";
      if (code_page.Fault() == platform::CodePageFault::kUnknownEncoding) {
        why = "iconv does not know this encoding";
      } else if (code_page.Fault() == platform::CodePageFault::kNotLoaded) {
        why = "its converter could not be loaded: " + code_page.FaultReason();
      }
      std::cerr << "cvdtool: MARVOK_CODEPAGE=" << base::MessageText(code_page.Name()) << ": "
                << base::MessageText(why) << "\n";
      return cvdtool::kExitProblem;
    }
    return cvdtool::Run(args, std::cout, std::cerr, code_page, *system.files);
  } catch (const std::exception& e) {
    std::cerr << "cvdtool: " << e.what() << "\n";
    return cvdtool::kExitProblem;
  }
}

}  // namespace

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) { return Main(argc, argv); }
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
