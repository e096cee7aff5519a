/*
 * Reads table files whole, checks them against an expected schema, looks up fields by name and
 * inflates piece data under a size limit. ParseKnownTable joins the parsing to CheckKnownHeader,
 * and a table that passes has the fields that the lookups assert on. Failures come back as a
 * status, and those of the header check name the offset of the mismatch.
 */
#include "cvdtool/table_set.h"

#include <zlib.h>

#include <cassert>

#include "cvdtool/text.h"

namespace cvdtool {

using base::Result;
using base::Status;

Result<tables::Bytes> ReadFileBytes(platform::FileSystem& files, const std::string& path) {
  if (!files.IsFile(path)) {
    // Tells a directory or other non-regular entry from a path where nothing exists; Checker::Load
    // relies on kNotFound to let an optional table be absent.
    if (files.Exists(path)) {
      return Status::Io(base::StatusCode::kInvalidInput, base::IoStep::kRead, path,
                        base::IoProblem::kNotRegularFile, {});
    }
    return Status::Io(base::StatusCode::kNotFound, base::IoStep::kOpen, path,
                      base::IoProblem::kNoSuchFile, {});
  }
  return files.ReadAll(path);
}

// Stops at the first difference. The field counts are compared before the fields, which keeps
// table.schema[i] in range in the loop.
Status CheckKnownHeader(const tables::Table& table, std::string_view table_name,
                        std::span<const tables::FieldDescriptor> schema) {
  if (table.name != table_name) {
    return Status::InvalidInput("offset 0: expected the table name " + std::string(table_name) +
                                ", found " + NameText(table.name));
  }
  if (table.schema.size() != schema.size()) {
    return Status::InvalidInput("offset 20: expected " + std::to_string(schema.size()) +
                                " fields for " + std::string(table_name) + ", found " +
                                std::to_string(table.schema.size()));
  }
  for (std::size_t i = 0; i < schema.size(); ++i) {
    const tables::SchemaField& found = table.schema[i];
    if (found.id != schema[i].id || found.name != schema[i].name || found.type != schema[i].type) {
      return Status::InvalidInput(
          "offset " + std::to_string(tables::kTableHeaderBytes + i * tables::kDescriptorBytes) +
          ": expected the field " + std::to_string(schema[i].id) + " " +
          std::string(schema[i].name) + " of type " +
          std::to_string(static_cast<int>(schema[i].type)) + ", found " + std::to_string(found.id) +
          " " + NameText(found.name) + " of type " + std::to_string(static_cast<int>(found.type)));
    }
  }
  return Status::Ok();
}

Result<tables::Table> ParseKnownTable(std::span<const std::uint8_t> bytes,
                                      std::string_view table_name,
                                      std::span<const tables::FieldDescriptor> schema) {
  auto table = tables::ParseTable(bytes, {.require_count_match = false});
  if (!table.ok()) return table.status();
  Status s = CheckKnownHeader(*table, table_name, schema);
  if (!s.ok()) return s;
  return table;
}

namespace {

const tables::FieldValue& FieldOf(const tables::Table& table, const tables::Record& record,
                                  std::string_view name) {
  const tables::FieldValue* field = table.Field(record, name);
  assert(field != nullptr);
  return *field;
}

}  // namespace

// Reads int_value without looking at the field's type, so `name` must be an integer field of the
// schema.
std::int32_t IntField(const tables::Table& table, const tables::Record& record,
                      std::string_view name) {
  return FieldOf(table, record, name).int_value;
}

std::string TextField(const tables::Table& table, const tables::Record& record,
                      std::string_view name) {
  return tables::FieldText(FieldOf(table, record, name));
}

// Returns a reference, not a copy: use it before the record is parsed into again, since
// TableStream::Next reuses a record's buffers.
const tables::Bytes& DataField(const tables::Table& table, const tables::Record& record,
                               std::string_view name) {
  return FieldOf(table, record, name).data;
}

Result<tables::Bytes> InflatePiece(std::span<const std::uint8_t> data, std::size_t limit) {
  // avail_in is a uInt, which would cut a larger size short in the cast below.
  if (data.size() > UINT32_MAX) return Status::InvalidInput("compressed piece too large");
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return Status::ToolFailed("zlib: cannot start inflating");
  // The spare byte tells a full result from an excessive one. With a limit of 10 the buffer holds
  // 11: a stream of 10 bytes ends with room left, one of 11 ends with produced above the limit,
  // and a longer one fills the buffer without ending.
  tables::Bytes out(limit + 1);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&stream, Z_FINISH);
  const std::size_t produced = stream.total_out;
  const std::size_t left = stream.avail_in;
  const bool out_full = stream.avail_out == 0;
  const std::string reason = stream.msg != nullptr ? std::string(": ") + stream.msg : "";
  inflateEnd(&stream);
  if (rc == Z_STREAM_END) {
    // inflate stops at the end of the stream, so input left over means that `data` holds more than
    // the one stream.
    if (left != 0) {
      return Status::InvalidInput(std::to_string(left) + " bytes follow the compressed stream");
    }
    if (produced > limit) {
      return Status::InvalidInput("inflates to more than " + std::to_string(limit) + " bytes");
    }
    out.resize(produced);
    return out;
  }
  // Z_BUF_ERROR means that the stream could not be finished in one call, for want of either output
  // room or input. A full buffer already holds limit + 1 bytes, so the limit is exceeded;
  // otherwise the input ran out.
  if (rc == Z_BUF_ERROR && out_full) {
    return Status::InvalidInput("inflates to more than " + std::to_string(limit) + " bytes");
  }
  if (rc == Z_BUF_ERROR) return Status::InvalidInput("the compressed stream is cut short");
  return Status::InvalidInput("not a zlib stream" + reason);
}

}  // namespace cvdtool
