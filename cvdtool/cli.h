#pragma once

// The cvdtool command line: dump, verify and extract. Reads table files only.

#include <ostream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"

namespace cvdtool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;  // a bad table, a failed check
inline constexpr int kExitUsage = 2;    // a command line that names no complete command

// `args` are the words after the program name. Results go to `out`, problems to `err`; the
// tables are read and the extracted files written through `files`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const platform::CodePage& code_page, platform::FileSystem& files);

}  // namespace cvdtool
