#include "tables/parts_table.h"

#include <limits>

#include "tables/table_writer.h"

namespace tables {

using base::Status;

namespace {
constexpr std::uint8_t kFieldCount = static_cast<std::uint8_t>(std::size(kPartsSchema));
static_assert(FirstRecordOffset(std::size(kPartsSchema)) == 121);
}  // namespace

Status WritePartsTableHeader(platform::WritableFile& file) {
  Bytes header;
  header.reserve(FirstRecordOffset(std::size(kPartsSchema)));
  PutTableHeader(header, kPartsTableName, kPartsSchema, 0);
  return file.Write(header);
}

Status WritePartRecord(platform::WritableFile& file, std::int32_t docparts_id,
                       const std::string& doc_id, std::int32_t part_id,
                       std::span<const std::uint8_t> data, const platform::CodePage& code_page) {
  // PART_DATA's data is the piece's bytes and one 0x00.
  if (data.size() >= std::numeric_limits<std::uint32_t>::max()) {
    return Status::InvalidInput("a piece of " + std::to_string(data.size()) +
                                " bytes is too large for a parts record");
  }
  Bytes head;
  head.reserve(64 + doc_id.size());
  PutU8(head, kFieldCount);
  PutInt32Field(head, kPartsSchema[0].id, docparts_id);         // DOCPARTS_ID
  PutTextField(head, kPartsSchema[1].id, doc_id, code_page);    // DOC_ID
  PutInt32Field(head, kPartsSchema[2].id, part_id);             // PART_ID
  PutFieldHeader(head, kPartsSchema[3].id, FieldType::kBinary,  // PART_DATA
                 static_cast<std::uint32_t>(data.size() + kTerminatorBytes));
  Status s = file.Write(head);
  if (!s.ok()) return s;
  s = file.Write(data);
  if (!s.ok()) return s;
  constexpr std::uint8_t kZero[1] = {0};
  return file.Write(kZero);
}

}  // namespace tables
