#pragma once

// The list file format: the bytes cut into lines, read in one pass up to where the list ends,
// decoded to UTF-8, and read as a sequence of records (document-set pairs and document entries).
// Standard C++ only; the bytes come from a read function, so no I/O happens here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/code_page.h"

namespace app::list_file {

// The longest line a list file may hold, in bytes without its line end (and the first line without
// a byte-order mark before it).
inline constexpr std::size_t kMaxLineBytes = 65'536;

// The offset of the first byte that breaks well-formed UTF-8 (an overlong form, a surrogate, a
// value past U+10FFFF, a cut sequence), or npos when there is none.
std::size_t FirstInvalidUtf8(std::string_view bytes);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// UTF-8 when the bytes are valid UTF-8, otherwise decoded from the ANSI code page; a leading
// byte-order mark is dropped either way.
std::string DecodeText(std::string_view bytes, const platform::CodePage& code_page);

// CR LF, a lone CR and a lone LF each end a line. A line end after the last line adds no empty
// line; a last line without a line end still counts.
std::vector<std::string> SplitLines(std::string_view text);

// Fills `buffer` from the start with the next bytes of a file; 0 at its end.
using ReadFunction = std::function<base::Result<std::size_t>(std::span<std::uint8_t> buffer)>;

// Cuts a file into lines as SplitLines does, reading it in pieces: it holds one piece and one
// line, never the file.
class LineReader {
 public:
  enum class Got { kLine, kEnd, kTooLong };

  explicit LineReader(ReadFunction read);

  // kLine: `line` is the next line. kTooLong: the next line is longer than kMaxLineBytes (it is
  // not read further). kEnd: no line is left. A failed read is its Status.
  base::Result<Got> Next(std::string& line);
  // The number of the line last returned (or found too long), from 1.
  std::size_t line_number() const { return line_number_; }

 private:
  // False at the end of the file; a failed read sticks in status_.
  bool Fill();
  // The bytes of a UTF-8 byte-order mark that begins the file's first line, whose start is `line`
  // and then buffer_ from `start` on; 0 on any other line.
  std::size_t BomBefore(std::string_view line, std::size_t start) const;

  ReadFunction read_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool after_cr_ = false;  // the last line ended with a CR: an LF right after it belongs to it
  std::size_t line_number_ = 0;
  base::Status status_;
};

// The lines of a list file up to where the list ends, decoded, and what reading them found.
struct ListLines {
  std::vector<std::string> lines;
  // The lines were valid UTF-8 and are taken as such; otherwise they were decoded from the code
  // page, and the first invalid UTF-8 byte was byte `invalid_byte` of line `invalid_line` (both
  // from 1).
  bool utf8 = true;
  std::size_t invalid_line = 0;
  std::size_t invalid_byte = 0;
  // Reading stopped at this line (from 1) because it is longer than kMaxLineBytes; 0 when not.
  std::size_t too_long_line = 0;
  // Reading stopped after the set pair past the entry limit: set pairs count as entries do.
  bool too_many_set_pairs = false;
};

// Reads lines until the list ends: an empty line where a record begins, the end of the file, a
// line longer than kMaxLineBytes, or the entry (or set pair) after `max_entries` complete ones.
// Whether the lines are UTF-8 is judged on the lines read, so the bytes after the list never
// matter. Of the set pairs only those that decide the set are kept (the last good one, and a bad
// one that ends the list), so ParseRecords gives the entries and the set that all lines give.
base::Result<ListLines> ReadListLines(LineReader& reader, const platform::CodePage& code_page,
                                      std::size_t max_entries);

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
// line is missing gives no record. `ran_out`, when given, tells whether the lines ended before the
// list did (a record wanted another line, or no empty line ended the list).
std::vector<Record> ParseRecords(const std::vector<std::string>& lines, bool* ran_out = nullptr);

}  // namespace app::list_file
