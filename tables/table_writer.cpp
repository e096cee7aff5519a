/*
 * Appends the parts of a table to a byte buffer and writes a finished buffer to disk. The table
 * header goes in first, then the fields of each record through the encoders, which share
 * PutFieldHeader. None of them writes a record's field count byte, so the caller has to put it
 * before the record's fields.
 */
#include "tables/table_writer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>
#include <string>

namespace tables {

using base::Status;

// A name that fills the field leaves no zero at its end: four bytes in a field of three keep the
// first three.
void FixedName(std::span<std::uint8_t> field, std::string_view bytes) {
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  const std::size_t n = std::min(bytes.size(), field.size());
  std::transform(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), field.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
}

void PutTableHeader(Bytes& out, std::string_view table_name,
                    std::span<const FieldDescriptor> schema, std::int32_t record_count) {
  const std::size_t start = out.size();
  std::array<std::uint8_t, kTableNameWidth> name{};
  FixedName(name, table_name);
  PutBytes(out, name);
  PutU32(out, static_cast<std::uint32_t>(schema.size()));
  for (const FieldDescriptor& field : schema) {
    std::array<std::uint8_t, kFieldNameWidth> field_name{};
    FixedName(field_name, field.name);
    PutU8(out, field.id);
    PutBytes(out, field_name);
    PutU8(out, static_cast<std::uint8_t>(field.type));
  }
  PutU8(out, kEndMark);
  PutI32(out, record_count);
  assert(out.size() - start == FirstRecordOffset(schema.size()));
  (void)start;
}

void PutFieldHeader(Bytes& out, std::uint8_t id, FieldType type, std::uint32_t length) {
  PutU8(out, id);
  PutU8(out, static_cast<std::uint8_t>(type));
  PutU32(out, length);
}

void PutInt32Field(Bytes& out, std::uint8_t id, std::int32_t value) {
  PutFieldHeader(out, id, FieldType::kInt32, kInt32DataBytes);
  PutI32(out, value);
}

void PutTextField(Bytes& out, std::uint8_t id, std::string_view text,
                  const platform::CodePage& code_page) {
  // The length must come from the converted text: 봄 is three bytes in UTF-8 but two in CP949,
  // which stores a length of 3 with the NUL.
  const std::string ansi = code_page.ToAnsi(text);
  // L counts the ANSI bytes and the NUL; FixedName of width L gives exactly those bytes.
  const std::size_t length = ansi.size() + kTerminatorBytes;
  assert(length <= std::numeric_limits<std::uint32_t>::max());
  PutFieldHeader(out, id, FieldType::kText, static_cast<std::uint32_t>(length));
  const std::size_t at = out.size();
  out.resize(at + length);
  // The span is taken only after the resize, which may move the buffer's storage.
  FixedName(std::span(out).subspan(at, length), ansi);
}

void PutBinaryField(Bytes& out, std::uint8_t id, std::span<const std::uint8_t> data) {
  const std::size_t length = data.size() + kTerminatorBytes;
  assert(length <= std::numeric_limits<std::uint32_t>::max());
  PutFieldHeader(out, id, FieldType::kBinary, static_cast<std::uint32_t>(length));
  PutBytes(out, data);
  PutU8(out, 0);
}

Status WriteWholeFile(platform::FileSystem& files, const std::string& path,
                      std::span<const std::uint8_t> bytes) {
  auto file = files.Create(path);
  if (!file.ok()) return file.status();
  Status s = (*file)->Write(bytes);
  // Durable before anyone renames it over an older table.
  if (s.ok()) s = (*file)->Sync();
  // Close runs even after a failed write or sync, so the file is closed before it is deleted; its
  // status counts only when the earlier steps succeeded.
  Status closed = (*file)->Close();
  if (s.ok()) s = closed;
  // Delete's result is dropped so that the caller gets the first failure.
  if (!s.ok()) (void)files.Delete(path);
  return s;
}

}  // namespace tables
