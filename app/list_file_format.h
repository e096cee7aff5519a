#pragma once

// The list file format, read without I/O: the bytes decoded to UTF-8, cut into lines, and read as
// a sequence of records (document-set pairs and document entries) up to the end of the list.

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"

namespace app::list_file {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// UTF-8 when the bytes are valid UTF-8 (a leading byte-order mark is dropped), otherwise decoded
// from the ANSI code page.
std::string DecodeText(std::string_view bytes, const platform::CodePage& code_page);

// CR LF and a lone CR end a line; a lone LF stays inside its line. A line end after the last line
// adds no empty line; a last line without a line end still counts.
std::vector<std::string> SplitLines(std::string_view text);

// Removes leading and trailing space characters (tabs and other blanks stay).
std::string TrimSpaces(std::string_view text);

struct Record {
  enum class Kind {
    kDocumentSet,     // name and description, both non-empty after trimming
    kBadDocumentSet,  // a "#" line with an empty name or description, or without its second line
    kEntry,           // title, path, description (taken verbatim; the description may be empty)
    kCutShortEntry,   // title and path, but the file ended before the description line
  };
  Kind kind = Kind::kEntry;
  std::string name;         // kDocumentSet
  std::string description;  // kDocumentSet: the set's; kEntry: the document's
  std::string title;        // kEntry, kCutShortEntry
  std::string path;         // kEntry, kCutShortEntry
  bool operator==(const Record&) const = default;
};

// The records in file order, up to the end of the list: an empty line, the end of the lines, a
// kBadDocumentSet or a kCutShortEntry (each of these two is the last record). An entry whose path
// line is missing gives no record.
std::vector<Record> ParseRecords(const std::vector<std::string>& lines);

}  // namespace app::list_file
