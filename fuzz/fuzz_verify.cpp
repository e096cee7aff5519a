// cvdtool verify: any three table files give a report, never a crash, and the report keeps its
// promises. The input is a table set (fuzz/table_set_input.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "cvdtool/verify.h"
#include "fuzz/table_set_input.h"
#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::posix::IconvCodePage code_page("CP949");
  static platform::posix::PosixFileSystem files;
  fuzz::WriteTableSet(data, size);

  const cvdtool::VerifyReport report =
      cvdtool::VerifyDirectory(files, fuzz::TableDirectory(), code_page);
  if (report.ok() != (report.problem_count == 0)) __builtin_trap();
  if (report.problems.size() > cvdtool::kMaxProblemsShown) __builtin_trap();
  if (report.problems.size() > report.problem_count) __builtin_trap();
  if (report.summary.empty() || report.summary.find('\n') != std::string::npos) __builtin_trap();
  for (const std::string& problem : report.problems) {
    if (problem.find_first_of("\r\n\x1B") != std::string::npos) __builtin_trap();
  }
  return 0;
}
