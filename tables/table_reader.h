#pragma once

// Parses a table file into its name, schema and records and checks its structure: the record count
// equals the records present, every record carries the schema's fields with their ids and types in
// schema order, every length fits, and the file ends right after the last record. Used by the tests
// and by cvdtool. Layout: tables/format.h.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "tables/coding.h"
#include "tables/format.h"

namespace tables {

struct SchemaField {
  std::uint8_t id = 0;
  std::string name;  // the name's bytes up to the first zero
  FieldType type = FieldType::kInt32;
};

struct FieldValue {
  std::uint8_t id = 0;
  FieldType type = FieldType::kInt32;
  std::int32_t int_value = 0;  // kInt32
  Bytes data;                  // kText and kBinary: the data without its final NUL
  std::size_t offset = 0;      // offset of the field header in the file
};

struct Record {
  std::size_t offset = 0;  // offset of the record's field count byte
  std::vector<FieldValue> fields;
};

struct Table {
  std::string name;  // the table name's bytes up to the first zero
  std::vector<SchemaField> schema;
  std::int32_t record_count = 0;  // as stored
  std::vector<Record> records;

  // Index of the schema field named `field_name`, or -1.
  int FieldIndex(std::string_view field_name) const;
  // The field named `field_name` of `record`, a record read with this table's schema; null when
  // the schema has no such field.
  const FieldValue* Field(const Record& record, std::string_view field_name) const;
};

// A text or binary field's data as a string: a text's stored bytes, without its NUL.
std::string FieldText(const FieldValue& field);

struct ParseOptions {
  // When false, records are read up to the end of the file whatever the stored count says, and a
  // count that differs from the records present is left for the caller to report (cvdtool shows
  // the parts tables of older writers, which kept the count 0 when a build stopped; this program
  // leaves no table of a failed build).
  bool require_count_match = true;
};

// A failure is kInvalidInput with a message that names the offset and what was expected there,
// e.g. "offset 121: expected a record's field count 4, found 3".
base::Result<Table> ParseTable(std::span<const std::uint8_t> bytes, ParseOptions options = {});

// Reads the record at `in`'s position into `record` with ParseTable's checks and messages, reusing
// the record's storage, for readers that go one record at a time. On failure `in` and `record`
// are left anywhere.
base::Status ReadRecord(ByteReader& in, const std::vector<SchemaField>& schema, Record& record);

// ParseTable's failure when more bytes follow the `stated` records, from `rest` (the reader at the
// first of them) on: a wrong record count when they are whole records (a count its writer never
// patched), otherwise bytes after the last record.
base::Status TrailingBytesFailure(ByteReader rest, const std::vector<SchemaField>& schema,
                                  std::size_t stated);

}  // namespace tables
