#pragma once

// The command line as the program reads it: the options in front, the run mode chosen by the
// argument text, the "/"-separated title/path/description triples of a CommandLine run, and the
// FILE words of a --files run. Pure: no I/O.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "pipeline/app_state.h"

namespace app {

// The argument text starts a ListFile run when its first three characters are exactly "-f ".
inline constexpr std::string_view kListFilePrefix = "-f ";

struct Triple {
  std::string title;
  std::string path;
  std::string description;  // as given; may be empty
  bool operator==(const Triple&) const = default;
};

// Interactive for an empty text, ListFile for "-f ..." (case by case), else CommandLine.
pipeline::RunMode PickRunMode(std::string_view argument_text);

// The list file path of a ListFile run: the text from its fourth character on, unchanged.
// REQUIRES: PickRunMode(argument_text) == RunMode::kListFile.
std::string ListFilePath(std::string_view argument_text);

// Cuts the text at every "/" (tokens are not trimmed) and takes the tokens three at a time. The
// scan ends at a missing or empty title, a missing or empty path, or a missing description; the
// tokens after that point are ignored.
std::vector<Triple> ParseTriples(std::string_view argument_text);

// One FILE of a --files run; its title is the file's name unless --title gave one.
struct FileArgument {
  std::string path;
  std::optional<std::string> title;
  std::string description;  // empty unless --description gave one
  bool operator==(const FileArgument&) const = default;
};

struct DocumentSetArgument {
  std::string name;
  std::string description;
  bool operator==(const DocumentSetArgument&) const = default;
};

// What the words after the program's name ask for. The options of this run only (never stored)
// come first; then either the words of the two older forms, joined with single blanks into
// `argument_text` exactly as before, or the FILEs of --files.
struct Invocation {
  std::optional<bool> compress{};
  std::optional<bool> convert_utf8{};
  std::string output_dir{};  // empty: the current folder
  bool files_form = false;
  std::vector<FileArgument> files{};
  std::optional<DocumentSetArgument> doc_set{};
  std::string argument_text{};
  bool operator==(const Invocation&) const = default;
};

// Reads the options in front of the older forms, or the whole of a --files form (options, --title
// and --description before a FILE, --set, and "--" ending the options). A word of the older forms
// is never read as an option once the first of them is met, so those forms mean what they always
// meant. kInvalidInput names the problem in one phrase.
base::Result<Invocation> ParseWords(const std::vector<std::string>& words);

}  // namespace app
