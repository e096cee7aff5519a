// cvdtool: inspects, verifies and extracts the table files that Marvok writes.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cvdtool/cli.h"
#include "platform/posix/iconv_code_page.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const platform::posix::IconvCodePage code_page;
    return cvdtool::Run(args, std::cout, std::cerr, code_page);
  } catch (const std::exception& e) {
    std::cerr << "cvdtool: " << e.what() << "\n";
    return cvdtool::kExitProblem;
  }
}
