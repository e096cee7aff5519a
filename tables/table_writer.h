#pragma once

// The shared writing steps of every table file: FixedName, the table header with its schema, the
// three field encoders and WriteWholeFile. Layout: tables/format.h.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "tables/coding.h"
#include "tables/format.h"

namespace tables {

// Fills `field` with `bytes`, cut to the field's width, and zeros after them.
void FixedName(std::span<std::uint8_t> field, std::string_view bytes);

// Table name, field count, descriptors, end mark and record count. The table and field names are
// written as the bytes they are, never through a code page.
void PutTableHeader(Bytes& out, std::string_view table_name,
                    std::span<const FieldDescriptor> schema, std::int32_t record_count);

// The 6-byte field header: id, type code, data length.
void PutFieldHeader(Bytes& out, std::uint8_t id, FieldType type, std::uint32_t length);

void PutInt32Field(Bytes& out, std::uint8_t id, std::int32_t value);
void PutTextField(Bytes& out, std::uint8_t id, std::string_view text,
                  const platform::CodePage& code_page);
void PutBinaryField(Bytes& out, std::uint8_t id, std::span<const std::uint8_t> data);

// Writes a whole table file: creates `path` afresh, writes `bytes` and flushes them to the disk
// (WritableFile::Sync()) before it closes the file. On failure the partial file is deleted, so no
// short file is left behind.
base::Status WriteWholeFile(platform::FileSystem& files, const std::string& path,
                            std::span<const std::uint8_t> bytes);

}  // namespace tables
