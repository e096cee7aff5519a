#pragma once

// The table file (CVD) layout, stated once. Every other file refers here.
//
// A table file holds one table that describes itself. All integers are 32-bit signed
// little-endian unless marked u8; nothing is padded or aligned; offsets count from 0.
//
//   offset 0            table header
//     +0   20 bytes     table name, FixedName width 20 (zero-filled, never blank-filled)
//     +20   4 bytes     field count F
//   offset 24           F field descriptors of 23 bytes each, in schema order
//     +0    1 byte  u8  field id (distinct within a table, not necessarily consecutive)
//     +1   21 bytes     field name, FixedName width 21
//     +22   1 byte  u8  field type code
//   offset 24 + 23F     end mark, the byte 0xFF
//   offset 25 + 23F     record count R (4 bytes)
//   offset 29 + 23F     R records, each directly after the previous one, to the end of the file
//
//   record
//     +0    1 byte  u8  field count (always F: every record carries every field, in schema order)
//     +1    ...         per field: a field header of 6 bytes, then L data bytes
//       +0  1 byte  u8  field id
//       +1  1 byte  u8  field type code
//       +2  4 bytes     data length L
//       +6  L bytes     kInt32:  the value, L = 4
//                       kText:   the text in the ANSI code page, then one NUL; L = bytes + 1
//                       kBinary: the raw bytes, then one 0x00;           L = bytes + 1
//
// The three tables the program writes (schemas in the writers' headers):
//
//   DOCPARTS.CVD  "ORTM_DOCPARTS"  4 fields, first record at 121, count patched after the last one
//   DOCS.CVD      "ORTM_DOCS"      9 fields, first record at 236
//   DOCSET.CVD    "ORTM_DOCSET"    4 fields, first record at 121

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tables {

enum class FieldType : std::uint8_t {
  kInt32 = 1,
  kText = 2,
  kBinary = 3,
};

struct FieldDescriptor {
  std::uint8_t id;
  std::string_view name;  // ASCII upper case and underscores, shorter than kFieldNameWidth
  FieldType type;
};

inline constexpr std::size_t kTableNameWidth = 20;                                    // bytes
inline constexpr std::size_t kFieldCountBytes = 4;                                    // bytes
inline constexpr std::size_t kTableHeaderBytes = kTableNameWidth + kFieldCountBytes;  // 24
inline constexpr std::size_t kFieldNameWidth = 21;                                    // bytes
inline constexpr std::size_t kDescriptorBytes = 1 + kFieldNameWidth + 1;  // 23: id, name, type
inline constexpr std::uint8_t kEndMark = 0xFF;
inline constexpr std::size_t kEndMarkBytes = 1;
inline constexpr std::size_t kRecordCountBytes = 4;  // bytes
inline constexpr std::size_t kRecordFieldCountBytes = 1;
inline constexpr std::size_t kFieldHeaderBytes = 6;  // id, type, 4-byte length
inline constexpr std::size_t kInt32DataBytes = 4;
inline constexpr std::size_t kTerminatorBytes = 1;  // the NUL after text and binary data

static_assert(kTableHeaderBytes == 24);
static_assert(kDescriptorBytes == 23);

// Offset of the end mark for a table of `field_count` fields.
constexpr std::size_t EndMarkOffset(std::size_t field_count) {
  return kTableHeaderBytes + kDescriptorBytes * field_count;
}
// Offset of the record count: 117 for four fields, 232 for nine.
constexpr std::size_t RecordCountOffset(std::size_t field_count) {
  return EndMarkOffset(field_count) + kEndMarkBytes;
}
// Offset of the first record: 121 for four fields, 236 for nine.
constexpr std::size_t FirstRecordOffset(std::size_t field_count) {
  return RecordCountOffset(field_count) + kRecordCountBytes;
}

static_assert(RecordCountOffset(4) == 117 && FirstRecordOffset(4) == 121);
static_assert(RecordCountOffset(9) == 232 && FirstRecordOffset(9) == 236);

}  // namespace tables
