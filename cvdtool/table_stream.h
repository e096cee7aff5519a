#pragma once

// A table file read one record at a time, so that cvdtool holds the file's bytes and one record,
// never every record of a hostile file at once. The header is read by tables::ParseTable; records
// are checked as tables::ParseTable checks them, with the same messages.

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/status.h"
#include "tables/table_reader.h"

namespace cvdtool {

class TableStream {
 public:
  // The table's name, schema and stored record count (no records). REQUIRES: `bytes` outlive the
  // stream.
  static base::Result<TableStream> Open(std::span<const std::uint8_t> bytes);

  // Name, schema and stored record count; `records` stays empty.
  const tables::Table& header() const { return header_; }
  // Offset of the next record.
  std::size_t position() const { return position_; }
  bool at_end() const { return position_ == bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - position_; }

  // Back to the first record.
  void Rewind() { position_ = first_; }
  // Parses the record at position() into `record` (its buffers are reused). REQUIRES: !at_end().
  base::Status Next(tables::Record& record);

  // Reads every record as tables::ParseTable would (checking the stored count when
  // `require_count_match`), calling `each` for each record; the first problem is the result.
  template <typename Each>
  base::Status ForEach(bool require_count_match, Each each);

 private:
  TableStream(std::span<const std::uint8_t> bytes, tables::Table header, std::size_t position)
      : bytes_(bytes), header_(std::move(header)), position_(position), first_(position) {}

  std::span<const std::uint8_t> bytes_;
  tables::Table header_;
  std::size_t position_;
  std::size_t first_;
};

template <typename Each>
base::Status TableStream::ForEach(bool require_count_match, Each each) {
  position_ = first_;
  tables::Record record;
  const auto stated = static_cast<std::size_t>(header_.record_count);
  std::size_t read = 0;
  while (!at_end() && (!require_count_match || read < stated)) {
    base::Status s = Next(record);
    if (!s.ok()) return s;
    each(read, record);
    ++read;
  }
  if (require_count_match && read < stated) {
    return base::Status::InvalidInput("offset " + std::to_string(position_) + ": expected record " +
                                      std::to_string(read + 1) + " of " + std::to_string(stated) +
                                      ", found the end of the file");
  }
  if (require_count_match && !at_end()) {
    return tables::TrailingBytesFailure(tables::ByteReader(bytes_, position_), header_.schema,
                                        stated);
  }
  return base::Status::Ok();
}

}  // namespace cvdtool
