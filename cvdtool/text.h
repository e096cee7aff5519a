#pragma once

// Texts as cvdtool shows them: control characters escaped, binary data previewed (both through
// base::EscapeText), and the width a text takes on a terminal, for aligned columns.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cvdtool {

// UTF-8 text with its control characters escaped (\r, \n, \t, \0, \xNN, and \u0080 to \u009F)
// and backslashes doubled, so that a stored text can never move the cursor or forge a line of the
// output.
std::string Printable(std::string_view utf8);

// A path as cvdtool shows it: escaped like Printable, except that backslashes pass unchanged, as
// in the program's messages (they separate the names of a Windows path).
std::string PrintablePath(std::string_view utf8);

// The first `max_bytes` bytes as C-style escaped ASCII (a quote as \"), with "..." when there are
// more.
std::string Preview(std::span<const std::uint8_t> bytes, std::size_t max_bytes = 24);

// A table or field name read from a file, escaped like Preview and never cut: names are ASCII in
// every table the program writes.
std::string NameText(std::string_view name);

// Terminal columns taken by UTF-8 text: East Asian wide characters (Hangul among them) take two.
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace cvdtool
