#include "tables/parts_table.h"

#include <limits>

#include "tables/table_writer.h"

namespace tables {

using platform::Status;

namespace {
constexpr std::uint8_t kFieldCount = static_cast<std::uint8_t>(std::size(kPartsSchema));
static_assert(FirstRecordOffset(std::size(kPartsSchema)) == 121);
}  // namespace

Status WritePartsTableHeader(platform::WritableFile& file, const platform::CodePage& code_page) {
  Bytes header;
  header.reserve(FirstRecordOffset(std::size(kPartsSchema)));
  PutTableHeader(header, kPartsTableName, kPartsSchema, 0, code_page);
  return file.Write(header);
}

Status WritePartRecords(platform::WritableFile& file, const std::vector<std::string>& pieces,
                        const std::string& doc_id, PartsIdCounter& counter,
                        platform::FileSystem& files, const platform::CodePage& code_page) {
  Bytes head;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    auto data = files.ReadAll(pieces[i]);
    if (!data.ok()) return data.status();
    // PART_DATA's data is the piece file's bytes and one 0x00.
    data->push_back(0);
    if (data->size() > std::numeric_limits<std::uint32_t>::max()) {
      return Status::InvalidInput(pieces[i] + " is too large for a parts record");
    }

    head.clear();
    PutU8(head, kFieldCount);
    PutInt32Field(head, kPartsSchema[0].id, counter.next);                  // DOCPARTS_ID
    PutTextField(head, kPartsSchema[1].id, doc_id, code_page);              // DOC_ID
    PutInt32Field(head, kPartsSchema[2].id, static_cast<std::int32_t>(i));  // PART_ID
    PutFieldHeader(head, kPartsSchema[3].id, FieldType::TYPE_BINARY,        // PART_DATA
                   static_cast<std::uint32_t>(data->size()));
    Status s = file.Write(head);
    if (!s.ok()) return s;
    s = file.Write(*data);
    if (!s.ok()) return s;
    ++counter.next;
  }
  return Status::Ok();
}

}  // namespace tables
