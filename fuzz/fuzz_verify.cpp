// cvdtool verify: any three table files give a report, never a crash, and the report keeps its
// promises. The input is cut at the first two "\n====\n" into DOCPARTS.CVD, DOCS.CVD and (when a
// third part is there) DOCSET.CVD, written into a directory of this process.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "cvdtool/verify.h"
#include "platform/posix/iconv_code_page.h"
#include "platform/posix/posix_file_system.h"

namespace {

const std::string& Directory() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-verify-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

void Put(const std::string& name, std::string_view bytes, bool present) {
  const std::string path = Directory() + "/" + name;
  std::filesystem::remove(path);
  if (present) std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::posix::IconvCodePage code_page("CP949");
  static platform::posix::PosixFileSystem files;
  constexpr std::string_view kCut = "\n====\n";
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view parts[3];
  int count = 0;
  for (; count < 3; ++count) {
    const std::size_t at = count < 2 ? rest.find(kCut) : std::string_view::npos;
    parts[count] = rest.substr(0, at);
    if (at == std::string_view::npos) {
      ++count;
      break;
    }
    rest.remove_prefix(at + kCut.size());
  }
  Put("DOCPARTS.CVD", parts[0], true);
  Put("DOCS.CVD", parts[1], count > 1);
  Put("DOCSET.CVD", parts[2], count > 2);

  const cvdtool::VerifyReport report = cvdtool::VerifyDirectory(files, Directory(), code_page);
  if (report.ok() != (report.problem_count == 0)) __builtin_trap();
  if (report.problems.size() > cvdtool::kMaxProblemsShown) __builtin_trap();
  if (report.problems.size() > report.problem_count) __builtin_trap();
  if (report.summary.empty() || report.summary.find('\n') != std::string::npos) __builtin_trap();
  for (const std::string& problem : report.problems) {
    if (problem.find_first_of("\r\n\x1B") != std::string::npos) __builtin_trap();
  }
  return 0;
}
