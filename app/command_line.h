#pragma once

// The command line as the program reads it: the run mode chosen by the argument text, and the
// "/"-separated title/path/description triples of a CommandLine run. Pure: no I/O.

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace app
