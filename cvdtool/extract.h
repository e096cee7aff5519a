#pragma once

// cvdtool extract: every document of a build directory written back as a text file.

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace cvdtool {

struct ExtractOptions {
  bool lf = false;    // CR line ends become LF
  bool utf8 = false;  // the text is decoded from the ANSI code page
};

struct ExtractReport {
  std::vector<std::string> written;  // "OUTDIR/Memo: 3 pieces, 1234 bytes"
  std::vector<std::string> notes;    // documents without text (their pieces failed in the build)
  std::vector<std::string> errors;   // unreadable tables, broken pieces, files not written
  bool ok() const { return errors.empty(); }
};

// Reads DOCS.CVD and DOCPARTS.CVD in `dir` and writes one file per document into `outdir` (created
// when missing): its pieces in order, inflated when DOC_STATUS says compressed, the zero byte that
// may end the last piece dropped. Never writes outside `outdir` and never replaces a file.
ExtractReport ExtractDirectory(const std::string& dir, const std::string& outdir,
                               const ExtractOptions& options, const platform::CodePage& code_page);

// A file name made from a title (UTF-8): path separators and control characters become "_",
// leading dots become "_" (so neither "." nor ".." nor a hidden file results), an empty name
// becomes "untitled", and the name is cut to at most 200 bytes at a character boundary.
std::string SafeFileName(std::string_view title);

}  // namespace cvdtool
