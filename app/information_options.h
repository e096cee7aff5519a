#pragma once

// The options that ask the program about itself (--help, -h, --version). They are answered before
// anything else runs: no settings, no code page, no PC manager check.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace app {

// What `marvok --help` prints: the run modes, the environment and the files.
std::string HelpText();
// "marvok (Marvok) 2.9.240", from project(VERSION).
std::string VersionText();

// When the argument text is "--help", "-h" or "--version", writes the answer to `out` and gives the
// exit status; otherwise nothing, and the program runs as usual.
std::optional<int> AnswerInformationOption(std::string_view argument_text, std::ostream& out);

}  // namespace app
