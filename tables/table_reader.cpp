/*
 * Parses a binary table held in memory into a schema and its records, and stops at the first byte
 * that breaks the format. Data runs strictly front to back through one ByteReader: table name,
 * field count, descriptors, end mark, record count, then the records, each checked field by field
 * against the schema read before them. Each step leaves the reader at the start of the next, so
 * the order of the calls is the format itself. Failures carry the byte offset and what was
 * expected and found there. The lookup functions at the end work on the parsed result and read no
 * input.
 */
#include "tables/table_reader.h"

#include <algorithm>
#include <cassert>
#include <string_view>

#include "base/escape_text.h"

namespace tables {

namespace {

using base::Result;
using base::Status;

// Every record carries its field count in one unsigned byte, so a table has at most 255 fields.
constexpr std::int32_t kMaxFields = 255;

// Turns a failure into an invalid-input status that starts with the byte offset, so a bad file can
// be checked in a hex viewer.
Status Fail(std::size_t offset, const std::string& what) {
  return Status::InvalidInput("offset " + std::to_string(offset) + ": " + what);
}

// Ends a message about missing input: 0 gives the plain end of the file, 1 gives "after 1 byte", 3
// gives "after 3 bytes".
std::string FoundEnd(std::size_t remaining) {
  if (remaining == 0) return "found the end of the file";
  return "found the end of the file after " + std::to_string(remaining) + " byte" +
         (remaining == 1 ? "" : "s");
}

// The bytes up to the first zero.
std::string NameOf(std::span<const std::uint8_t> field) {
  // When the field holds no zero, `end` is the field's end and the name takes its full width.
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

// A range test, so it relies on the type codes being contiguous from kInt32 to kBinary. A code
// added outside that range would be refused until this changes.
bool IsTypeCode(std::uint8_t code) {
  return code >= static_cast<std::uint8_t>(FieldType::kInt32) &&
         code <= static_cast<std::uint8_t>(FieldType::kBinary);
}

// A name read from the file, fit for a message: bytes outside printable ASCII (and the backslash)
// become \xNN.
std::string Shown(std::string_view name) { return base::EscapeText(name, {.c_escapes = false}); }

std::string Describe(const SchemaField& field) {
  return std::to_string(field.id) + " (" + Shown(field.name) + ")";
}

// Reads one field and requires its id and type to match `expected`, so fields must come in schema
// order with none left out. The offsets in the messages follow the header layout: id at +0, type
// at +1, length at +2, data at +6.
Status ReadField(ByteReader& in, const SchemaField& expected, FieldValue& value) {
  value.offset = in.position();
  if (in.remaining() < kFieldHeaderBytes) {
    return Fail(value.offset, "expected a 6-byte field header for field " + Describe(expected) +
                                  ", " + FoundEnd(in.remaining()));
  }
  // The check above ensures the six header bytes (1 + 1 + 4), so these three reads can be
  // dereferenced without a test of their own.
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
  // The caller may pass a record that was filled before, so old bytes must go; an integer field
  // sets only `int_value` and leaves `data` empty.
  value.data.clear();
  const std::size_t data_offset = in.position();
  if (expected.type == FieldType::kInt32) {
    if (*length != kInt32DataBytes) {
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
  // The stored length counts the ending NUL, so an empty text has length 1. Refusing 0 here also
  // keeps `back()` and `end() - 1` below valid.
  if (*length < kTerminatorBytes) {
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
  // Drops only the final NUL; zeros earlier in the data are kept. A stored length of 6 gives 5
  // bytes.
  value.data.assign(data->begin(), data->end() - 1);
  return Status::Ok();
}

}  // namespace

// Fills `record` in place, so a caller can pass the same one again and again. After a failure it
// may hold a mix of new and old fields and should not be used.
Status ReadRecord(ByteReader& in, const std::vector<SchemaField>& schema, Record& record) {
  record.offset = in.position();
  const auto count = in.U8();
  if (!count) {
    return Fail(record.offset, "expected a record's field count " + std::to_string(schema.size()) +
                                   ", " + FoundEnd(0));
  }
  // The count byte must equal the schema's size even though the schema already fixes it; a
  // mismatch shows at once that the reader is not at a record's start.
  if (*count != schema.size()) {
    return Fail(record.offset, "expected a record's field count " + std::to_string(schema.size()) +
                                   ", found " + std::to_string(*count));
  }
  record.fields.resize(schema.size());  // at most 255
  for (std::size_t i = 0; i < schema.size(); ++i) {
    Status read = ReadField(in, schema[i], record.fields[i]);
    if (!read.ok()) return read;
  }
  return Status::Ok();
}

namespace {

Result<Record> ParseRecord(ByteReader& in, const std::vector<SchemaField>& schema) {
  Record record;
  Status read = ReadRecord(in, schema, record);
  if (!read.ok()) return read;
  return record;
}

}  // namespace

// Builds the message for bytes left after the stated records. It takes the reader by value, so
// parsing ahead here does not move the caller's position. With 2 stated and 3 more whole records
// up to the end, the message expects a count of 5 and found 2.
Status TrailingBytesFailure(ByteReader rest, const std::vector<SchemaField>& schema,
                            std::size_t stated) {
  // Both values are taken before the loop below advances `rest`, since the last message describes
  // where the extra bytes begin.
  const std::size_t extra_at = rest.position();
  const std::size_t extra_bytes = rest.remaining();
  Record record;
  std::size_t extra_records = 0;
  while (!rest.at_end() && ReadRecord(rest, schema, record).ok()) ++extra_records;
  if (rest.at_end()) {
    return Fail(RecordCountOffset(schema.size()),
                "expected a record count of " + std::to_string(stated + extra_records) +
                    " (the records present), found " + std::to_string(stated));
  }
  return Fail(extra_at, "expected the end of the file after " + std::to_string(stated) + " record" +
                            (stated == 1 ? "" : "s") + ", found " + std::to_string(extra_bytes) +
                            " more bytes");
}

// Returns the first match or -1. Parsing refuses repeated ids but not repeated names, so a later
// field with the same name can't be reached this way.
int Table::FieldIndex(std::string_view field_name) const {
  for (std::size_t i = 0; i < schema.size(); ++i) {
    if (schema[i].name == field_name) return static_cast<int>(i);
  }
  return -1;
}

// Returns null for an unknown name. The pointer points into `record`, so it lasts only as long as
// that record's fields stay in place.
const FieldValue* Table::Field(const Record& record, std::string_view field_name) const {
  const int i = FieldIndex(field_name);
  if (i < 0) return nullptr;
  // A record of this schema has a field per schema entry.
  assert(record.fields.size() == schema.size());
  return &record.fields[static_cast<std::size_t>(i)];
}

// Copies by range rather than as a C string, so zeros inside the data survive. For an integer
// field read by ReadField() the result is empty.
std::string FieldText(const FieldValue& field) {
  return std::string(field.data.begin(), field.data.end());
}

namespace {

// The table name, the field count and the field descriptors up to the end mark, into `table`.
Status ReadSchema(ByteReader& in, Table& table) {
  const auto name = in.Take(kTableNameWidth);
  if (!name) {
    return Fail(0, "expected a 20-byte table name, " + FoundEnd(in.remaining()));
  }
  table.name = NameOf(*name);

  const auto field_count = in.I32();
  if (!field_count) {
    return Fail(kTableNameWidth, "expected a 4-byte field count, " + FoundEnd(in.remaining()));
  }
  // The range is tested while the number is still signed; a negative count cast to an unsigned
  // size would become huge.
  if (*field_count < 0 || *field_count > kMaxFields) {
    return Fail(kTableNameWidth,
                "expected a field count of 0 to 255, found " + std::to_string(*field_count));
  }
  const auto fields = static_cast<std::size_t>(*field_count);
  // One test for all descriptors, for example 69 bytes for 3 fields, is what lets the loop below
  // dereference its reads unchecked. It also comes before the reserve, so a short file fails
  // first.
  if (in.remaining() < kDescriptorBytes * fields) {
    return Fail(kTableHeaderBytes, "expected " + std::to_string(fields) +
                                       " field descriptors of 23 bytes, " +
                                       FoundEnd(in.remaining()));
  }

  table.schema.reserve(fields);
  for (std::size_t i = 0; i < fields; ++i) {
    const std::size_t at = in.position();
    SchemaField field;
    field.id = *in.U8();
    field.name = NameOf(*in.Take(kFieldNameWidth));
    const std::uint8_t type = *in.U8();
    if (!IsTypeCode(type)) {
      return Fail(at + 1 + kFieldNameWidth, "expected a type code 1 to 3 for field " +
                                                Describe(field) + ", found " +
                                                std::to_string(type));
    }
    field.type = static_cast<FieldType>(type);
    // Compares with each earlier field; with at most 255 fields that is no more than 32,385
    // comparisons for a table.
    for (const SchemaField& earlier : table.schema) {
      if (earlier.id == field.id) {
        return Fail(at, "expected a field id not used before, found " + std::to_string(field.id) +
                            ", already the id of " + Shown(earlier.name));
      }
    }
    table.schema.push_back(std::move(field));
  }

  const std::size_t end_mark_at = in.position();
  const auto end_mark = in.U8();
  if (!end_mark) return Fail(end_mark_at, "expected the end mark 0xFF, " + FoundEnd(0));
  if (*end_mark != kEndMark) {
    return Fail(end_mark_at, "expected the end mark 0xFF, found " + std::to_string(*end_mark));
  }
  return Status::Ok();
}

// The records after the record count, into `table`: as many as the count says and nothing after
// them, or, without `require_count_match`, all up to the end of the file.
Status ReadRecords(ByteReader& in, Table& table, bool require_count_match) {
  // Records are collected as they parse, never reserved from the stored count: every record takes
  // at least one byte, so the file's length bounds what is held.
  const auto stated = static_cast<std::size_t>(table.record_count);
  // With the count required, the loop stops at the stated number, and bytes may remain for the
  // test after it. Without it, the stated number is ignored and only the end of the input stops
  // the loop.
  while (require_count_match ? table.records.size() < stated : !in.at_end()) {
    // Reached only when the count is required: a count of 3 in a file that ends after two records
    // reports "expected record 3 of 3".
    if (in.at_end()) {
      return Fail(in.position(), "expected record " + std::to_string(table.records.size() + 1) +
                                     " of " + std::to_string(stated) + ", " + FoundEnd(0));
    }
    auto record = ParseRecord(in, table.schema);
    if (!record.ok()) return record.status();
    table.records.push_back(std::move(*record));
  }
  if (require_count_match && !in.at_end()) return TrailingBytesFailure(in, table.schema, stated);
  return Status::Ok();
}

}  // namespace

// Returns either a complete table or the first failure, never a partly filled table. Names and
// field data are copied out of `bytes`.
base::Result<Table> ParseTable(std::span<const std::uint8_t> bytes, ParseOptions options) {
  ByteReader in(bytes);
  Table table;
  Status read = ReadSchema(in, table);
  if (!read.ok()) return read;

  const std::size_t count_at = in.position();
  const auto record_count = in.I32();
  if (!record_count) {
    return Fail(count_at, "expected a 4-byte record count, " + FoundEnd(in.remaining()));
  }
  // Must come before ReadRecords(), which casts the count to an unsigned size.
  if (*record_count < 0) {
    return Fail(count_at,
                "expected a record count of 0 or more, found " + std::to_string(*record_count));
  }
  // Keeps the count as stored, which can differ from `records.size()` when `require_count_match`
  // is off.
  table.record_count = *record_count;

  read = ReadRecords(in, table, options.require_count_match);
  if (!read.ok()) return read;
  return table;
}

}  // namespace tables
