#pragma once

// cvdtool extract: every document of a build directory written back as a text file.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"

namespace cvdtool {

struct ExtractOptions {
  bool lf = false;    // CR line ends become LF
  bool utf8 = false;  // the text is decoded from the ANSI code page
};

struct ExtractReport {
  std::vector<std::string> written;  // "OUTDIR/Memo: 3 pieces, 1234 bytes", the path escaped
  std::vector<std::string> notes;    // documents without text (their pieces failed in the build)
  std::vector<std::string> errors;   // unreadable tables, broken pieces, files not written
  bool ok() const { return errors.empty(); }
};

// Reads DOCS.CVD and DOCPARTS.CVD in `dir` and writes one file per document into `outdir` (created
// when missing): its pieces in order, inflated when DOC_STATUS says compressed, the zero byte that
// may end the last piece dropped. Never writes outside `outdir` and never replaces a file. Names
// that differ only in ASCII letter case count as the same, so that the folder means the same on
// a system that ignores case.
ExtractReport ExtractDirectory(platform::FileSystem& files, const std::string& dir,
                               const std::string& outdir, const ExtractOptions& options,
                               const platform::CodePage& code_page);

// A file name made from a title (UTF-8), the same on every system and usable on each: path
// separators, control characters and the characters that Windows refuses (< > : " | ? *) become
// "_"; leading dots become "_" (so neither "." nor ".." nor a hidden file results); the name is
// cut to at most 200 bytes at a character boundary; trailing dots and blanks are dropped; an empty
// name becomes "untitled"; and a name that Windows takes for a device (CON, PRN, AUX, NUL, COM0-9,
// LPT0-9, alone or before an extension: "nul.txt", "Com1 .tar.gz") gets a "_" in front. Each rule
// holds for the name that results: a device name that the cut or the drop leaves is still found.
std::string SafeFileName(std::string_view title);

// The names given out in one run of extract, each once, whatever the letter case: "Memo", then
// "Memo (2)", "memo (3)". A name asked for again goes on from the number given last for it, so
// that many equal titles cost no more than as many different ones.
class UniqueNames {
 public:
  // A name not yet given out: `name`, or `name` with the next free " (n)".
  std::string Take(const std::string& name);
  // The names tried so far, given out or found taken.
  std::size_t tries() const { return tries_; }

 private:
  std::set<std::string> taken_;             // folded
  std::map<std::string, int> next_number_;  // by the folded name asked for
  std::size_t tries_ = 0;
};

}  // namespace cvdtool
