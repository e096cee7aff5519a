#pragma once

// cvdtool verify: the tables of one build directory, checked for structure and for how they tie
// together.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"

namespace cvdtool {

// At most this many problems are kept and shown; the rest are counted.
inline constexpr std::size_t kMaxProblemsShown = 100;

struct VerifyReport {
  // The first kMaxProblemsShown problems, one line each, naming the file, record and offset.
  std::vector<std::string> problems;
  std::size_t problem_count = 0;  // all problems found
  std::string summary;            // one line
  bool ok() const { return problem_count == 0; }
};

// Checks DOCPARTS.CVD and DOCS.CVD (both required) and DOCSET.CVD when present in `dir`.
VerifyReport VerifyDirectory(platform::FileSystem& files, const std::string& dir,
                             const platform::CodePage& code_page);

}  // namespace cvdtool
