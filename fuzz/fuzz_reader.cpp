// The table reader: any bytes give a table or an error, and a table keeps the rules it promises.

#include <cstddef>
#include <cstdint>
#include <span>

#include "tables/table_reader.h"

// Parses the input twice, strictly and with the record count allowed to differ, then walks the
// lenient table's records against its schema. A broken rule traps, which the fuzzer reports as a
// crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto strict = tables::ParseTable(bytes);
  const auto lenient = tables::ParseTable(bytes, {.require_count_match = false});
  // The lenient parse only drops a check, so it must accept whatever the strict one does.
  if (strict.ok() && !lenient.ok()) __builtin_trap();
  if (!lenient.ok()) return 0;
  const tables::Table& table = *lenient;
  if (strict.ok() && static_cast<std::size_t>(table.record_count) != table.records.size()) {
    __builtin_trap();
  }
  std::size_t previous_end = 0;
  for (const tables::Record& record : table.records) {
    if (record.fields.size() != table.schema.size() || record.offset < previous_end) {
      __builtin_trap();
    }
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const tables::FieldValue& field = record.fields[i];
      if (field.id != table.schema[i].id || field.type != table.schema[i].type) __builtin_trap();
      if (field.offset >= size || field.data.size() >= size) __builtin_trap();
    }
    // Makes offsets strictly increasing: after a record at 40, the next must start at 41 or later.
    previous_end = record.offset + 1;
  }
  return 0;
}
