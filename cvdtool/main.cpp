// cvdtool: inspects, verifies and extracts the table files that Marvok writes.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cvdtool/cli.h"
#include "platform/escape_text.h"
#include "platform/posix/iconv_code_page.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const platform::posix::IconvCodePage code_page;
    if (code_page.Fault() != platform::CodePageFault::kNone) {
      std::cerr << "cvdtool: MARVOK_CODEPAGE=" << platform::MessageText(code_page.Name()) << ": "
                << (code_page.Fault() == platform::CodePageFault::kUnknownEncoding
                        ? "iconv does not know this encoding"
                        : "this encoding does not keep ASCII as single bytes")
                << "\n";
      return cvdtool::kExitProblem;
    }
    return cvdtool::Run(args, std::cout, std::cerr, code_page);
  } catch (const std::exception& e) {
    std::cerr << "cvdtool: " << e.what() << "\n";
    return cvdtool::kExitProblem;
  }
}
