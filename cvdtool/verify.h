#pragma once

// cvdtool verify: the tables of one build directory, checked for structure and for how they tie
// together.

#include <string>
#include <vector>

#include "platform/code_page.h"

namespace cvdtool {

struct VerifyReport {
  std::vector<std::string> problems;  // one line each, naming the file, record and offset
  std::string summary;                // one line
  bool ok() const { return problems.empty(); }
};

// Checks DOCPARTS.CVD and DOCS.CVD (both required) and DOCSET.CVD when present in `dir`.
VerifyReport VerifyDirectory(const std::string& dir, const platform::CodePage& code_page);

}  // namespace cvdtool
