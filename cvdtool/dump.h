#pragma once

// cvdtool dump: a table file as readable text or as one JSON document.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "base/status.h"
#include "platform/code_page.h"

namespace cvdtool {

enum class DumpFormat { kText, kJson };

// The table in `bytes` (any table, not only the three the program writes): name, schema and
// records. Texts are decoded from the ANSI code page; binary data shows as its length and a short
// escaped preview. `label` names the file in the output. A file that is not a valid table is
// kInvalidInput, naming the offset and what was expected there.
base::Result<std::string> DumpTable(std::span<const std::uint8_t> bytes, const std::string& label,
                                    DumpFormat format, const platform::CodePage& code_page);

// The same, written to `out` as it is made: the file is checked first (nothing is written when it
// is not a valid table), then printed record by record, so a large table costs no more memory
// than its bytes.
base::Status WriteDump(std::span<const std::uint8_t> bytes, const std::string& label,
                       DumpFormat format, const platform::CodePage& code_page, std::ostream& out);

}  // namespace cvdtool
