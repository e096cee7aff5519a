#include "cvdtool/table_stream.h"

#include "tables/coding.h"
#include "tables/format.h"

namespace cvdtool {

using base::Status;

base::Result<TableStream> TableStream::Open(std::span<const std::uint8_t> bytes) {
  // The header alone: the field count says where it ends; anything shorter or odd is left to the
  // table reader, whose message names the offset.
  std::size_t header_end = bytes.size();
  tables::ByteReader in(bytes, tables::kTableNameWidth);
  const auto fields = in.I32();
  if (fields && *fields >= 0 && *fields <= 255 &&
      tables::FirstRecordOffset(static_cast<std::size_t>(*fields)) <= bytes.size()) {
    header_end = tables::FirstRecordOffset(static_cast<std::size_t>(*fields));
  }
  auto header = tables::ParseTable(bytes.first(header_end), {.require_count_match = false});
  if (!header.ok()) return header.status();
  if (!header->records.empty() || header_end != tables::FirstRecordOffset(header->schema.size())) {
    return Status::InvalidInput("offset 0: not a table header");  // not expected
  }
  header->records.clear();
  return TableStream(bytes, std::move(*header), header_end);
}

Status TableStream::Next(tables::Record& record) {
  tables::ByteReader in(bytes_, position_);
  Status read = tables::ReadRecord(in, header_.schema, record);
  if (!read.ok()) return read;
  position_ = in.position();
  return Status::Ok();
}

}  // namespace cvdtool
