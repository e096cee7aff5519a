#include "cvdtool/table_stream.h"

#include <algorithm>
#include <string>

#include "platform/escape_text.h"
#include "tables/coding.h"
#include "tables/format.h"

namespace cvdtool {
namespace {

using platform::Status;
using tables::FieldType;

Status Fail(std::size_t offset, const std::string& what) {
  return Status::InvalidInput("offset " + std::to_string(offset) + ": " + what);
}

std::string FoundEnd(std::size_t remaining) {
  if (remaining == 0) return "found the end of the file";
  return "found the end of the file after " + std::to_string(remaining) + " byte" +
         (remaining == 1 ? "" : "s");
}

std::string Describe(const tables::SchemaField& field) {
  return std::to_string(field.id) + " (" + platform::EscapeText(field.name, {.c_escapes = false}) +
         ")";
}

Status ParseField(tables::ByteReader& in, const tables::SchemaField& expected,
                  tables::FieldValue& value) {
  value.offset = in.position();
  if (in.remaining() < tables::kFieldHeaderBytes) {
    return Fail(value.offset, "expected a 6-byte field header for field " + Describe(expected) +
                                  ", " + FoundEnd(in.remaining()));
  }
  const auto id = in.U8();
  const auto type = in.U8();
  const auto length = in.U32();
  if (*id != expected.id) {
    return Fail(value.offset,
                "expected field id " + Describe(expected) + ", found " + std::to_string(*id));
  }
  const auto expected_type = static_cast<std::uint8_t>(expected.type);
  if (*type != expected_type) {
    return Fail(value.offset + 1, "expected type code " + std::to_string(expected_type) +
                                      " for field " + Describe(expected) + ", found " +
                                      std::to_string(*type));
  }
  value.id = *id;
  value.type = expected.type;
  value.data.clear();
  const std::size_t data_offset = in.position();
  if (expected.type == FieldType::TYPE_INT32) {
    if (*length != tables::kInt32DataBytes) {
      return Fail(value.offset + 2, "expected data length 4 for field " + Describe(expected) +
                                        ", found " + std::to_string(*length));
    }
    const auto v = in.I32();
    if (!v) {
      return Fail(data_offset, "expected 4 data bytes for field " + Describe(expected) + ", " +
                                   FoundEnd(in.remaining()));
    }
    value.int_value = *v;
    return Status::Ok();
  }
  if (*length < tables::kTerminatorBytes) {
    return Fail(value.offset + 2, "expected a data length of at least 1 for field " +
                                      Describe(expected) + ", found 0");
  }
  const auto data = in.Take(*length);
  if (!data) {
    return Fail(data_offset, "expected " + std::to_string(*length) + " data bytes for field " +
                                 Describe(expected) + ", " + FoundEnd(in.remaining()));
  }
  if (data->back() != 0) {
    return Fail(data_offset + *length - 1, "expected the NUL that ends field " +
                                               Describe(expected) + ", found " +
                                               std::to_string(data->back()));
  }
  value.data.assign(data->begin(), data->end() - 1);
  return Status::Ok();
}

}  // namespace

platform::Result<TableStream> TableStream::Open(std::span<const std::uint8_t> bytes) {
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
  record.offset = position_;
  const std::vector<tables::SchemaField>& schema = header_.schema;
  const auto count = in.U8();
  if (!count) {
    return Fail(record.offset, "expected a record's field count " + std::to_string(schema.size()) +
                                   ", " + FoundEnd(0));
  }
  if (*count != schema.size()) {
    return Fail(record.offset, "expected a record's field count " + std::to_string(schema.size()) +
                                   ", found " + std::to_string(*count));
  }
  record.fields.resize(schema.size());
  for (std::size_t i = 0; i < schema.size(); ++i) {
    Status s = ParseField(in, schema[i], record.fields[i]);
    if (!s.ok()) return s;
  }
  position_ = in.position();
  return Status::Ok();
}

Status TableStream::CountMismatch(std::size_t stated) {
  // More bytes follow the stated records. When they are whole records, the count is what is
  // wrong (a parts table whose count was never patched); otherwise it is trailing garbage.
  const std::size_t extra_at = position_;
  const std::size_t extra_bytes = remaining();
  tables::Record record;
  std::size_t extra_records = 0;
  while (!at_end() && Next(record).ok()) ++extra_records;
  if (at_end()) {
    return Fail(tables::RecordCountOffset(header_.schema.size()),
                "expected a record count of " + std::to_string(stated + extra_records) +
                    " (the records present), found " + std::to_string(stated));
  }
  return Fail(extra_at, "expected the end of the file after " + std::to_string(stated) + " record" +
                            (stated == 1 ? "" : "s") + ", found " + std::to_string(extra_bytes) +
                            " more bytes");
}

}  // namespace cvdtool
