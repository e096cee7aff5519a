#pragma once

// Conversion between the program's UTF-8 texts and the system ANSI code page in which table texts
// are stored. Conversion never fails: a character the code page cannot hold becomes one "?", and
// it costs time linear in the text.

#include <string>
#include <string_view>

#include "platform/code_page_table.h"

namespace platform {

// Why a code page cannot be used for the tables.
enum class CodePageFault {
  kNone,
  kUnknownEncoding,  // the converter does not know the encoding
  kNotAscii,         // printable ASCII does not convert to itself, byte for byte
  kNotLoaded,        // the converter could not be loaded (out of memory, of files, ...)
};

class CodePage {
 public:
  virtual ~CodePage() = default;
  // UTF-8 in, ANSI bytes out; each invalid UTF-8 sequence also becomes one "?".
  virtual std::string ToAnsi(std::string_view utf8) const = 0;
  // ANSI bytes in, UTF-8 out; each undecodable byte sequence becomes one "?".
  virtual std::string FromAnsi(std::string_view ansi) const = 0;
  // The encoding's name, as the user gave it.
  virtual std::string Name() const { return "ANSI"; }
  // A code page with a fault stops the program at start, before anything is read or written.
  virtual CodePageFault Fault() const { return CodePageFault::kNone; }
  // The system's reason of a kNotLoaded fault ("Cannot allocate memory"); empty otherwise.
  virtual std::string FaultReason() const { return {}; }
  // The table through which documents convert from UTF-8, to the bytes ToAnsi() gives: made from
  // the system's converter at the first call, once, even when threads call at once. Null when the
  // code page has a fault or its characters do not fit a table; such texts go through ToAnsi().
  virtual const CodePageTable* DocumentTable() const { return nullptr; }
};

}  // namespace platform
