#pragma once

// The parts table DOCPARTS.CVD: one record per piece, streamed to the open file one document at a
// time; the record count is patched by the build after the file is closed.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/status.h"
#include "tables/format.h"

namespace tables {

inline constexpr std::string_view kPartsTableName = "ORTM_DOCPARTS";
inline constexpr FieldDescriptor kPartsSchema[] = {
    {0, "DOCPARTS_ID", FieldType::TYPE_INT32},
    {1, "DOC_ID", FieldType::TYPE_TEXT},
    {2, "PART_ID", FieldType::TYPE_INT32},
    {30, "PART_DATA", FieldType::TYPE_BINARY},
};

// The DOCPARTS_ID of the next record; 0 when the process starts, never reset.
std::int32_t& PartsIdCounter();

// Header, schema, end mark and a record count of 0; the file is then at offset 121.
platform::Status WritePartsTableHeader(platform::WritableFile& file,
                                       const platform::CodePage& code_page);

// Appends one record per piece, PART_ID 0 to pieces.size() - 1, each holding the piece file's
// bytes.
platform::Status WritePartRecords(platform::WritableFile& file,
                                  const std::vector<std::string>& pieces, const std::string& doc_id,
                                  platform::Services& services);

}  // namespace tables
