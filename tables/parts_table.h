#pragma once

// The parts table DOCPARTS.CVD: one record per piece, streamed to the open file piece by piece;
// the record count is patched by the build after the file is closed.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "tables/format.h"

namespace tables {

inline constexpr std::string_view kPartsFileName = "DOCPARTS.CVD";
inline constexpr std::string_view kPartsTableName = "ORTM_DOCPARTS";
inline constexpr FieldDescriptor kPartsSchema[] = {
    {0, "DOCPARTS_ID", FieldType::kInt32},
    {1, "DOC_ID", FieldType::kText},
    {2, "PART_ID", FieldType::kInt32},
    {30, "PART_DATA", FieldType::kBinary},
};

// The DOCPARTS_ID of the next record: 0 at first and never reset, so the records of a later build
// continue the numbering of the earlier ones. The caller owns it and keeps one for all the builds
// of a process.
struct PartsIdCounter {
  std::int32_t next = 0;
};

// Header, schema, end mark and a record count of 0; the file is then at offset 121.
base::Status WritePartsTableHeader(platform::WritableFile& file);

// Appends the record of one piece: DOCPARTS_ID `docparts_id`, DOC_ID `doc_id`, PART_ID `part_id`
// and PART_DATA `data` with one 0x00. The caller numbers the records (see PartsIdCounter).
base::Status WritePartRecord(platform::WritableFile& file, std::int32_t docparts_id,
                             const std::string& doc_id, std::int32_t part_id,
                             std::span<const std::uint8_t> data,
                             const platform::CodePage& code_page);

}  // namespace tables
