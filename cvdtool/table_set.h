#pragma once

// The table files of one build directory as cvdtool reads them: loading, the expected schemas, and
// looking up a record's fields by name. cvdtool only reads; it never changes these files. Their
// names, schemas and DOC_STATUS values are the writers' (tables/*_table.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/file_system.h"
#include "tables/coding.h"
#include "tables/format.h"
#include "tables/table_reader.h"

namespace cvdtool {

// The whole file at `path`; kNotFound when nothing is there, kInvalidInput when something other
// than a regular file is.
base::Result<tables::Bytes> ReadFileBytes(platform::FileSystem& files, const std::string& path);

// Ok when the table's name and schema are exactly the given ones; otherwise names the offset.
base::Status CheckKnownHeader(const tables::Table& table, std::string_view table_name,
                              std::span<const tables::FieldDescriptor> schema);

// The table in `bytes` when it is the named table with exactly the given schema. The record count
// is not required to match the records present: callers compare it themselves.
base::Result<tables::Table> ParseKnownTable(std::span<const std::uint8_t> bytes,
                                            std::string_view table_name,
                                            std::span<const tables::FieldDescriptor> schema);

// Field lookups. REQUIRES: the table has the field (its schema was checked).
std::int32_t IntField(const tables::Table& table, const tables::Record& record,
                      std::string_view name);
// The text's stored (ANSI) bytes without the NUL.
std::string TextField(const tables::Table& table, const tables::Record& record,
                      std::string_view name);
const tables::Bytes& DataField(const tables::Table& table, const tables::Record& record,
                               std::string_view name);

// Inflates a zlib stream (RFC 1950) that must end exactly at the end of `data` and give at most
// `limit` bytes.
base::Result<tables::Bytes> InflatePiece(std::span<const std::uint8_t> data, std::size_t limit);

}  // namespace cvdtool
