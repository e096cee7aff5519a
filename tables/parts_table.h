#pragma once

// The parts table DOCPARTS.CVD: one record per piece, streamed to its open file piece by piece by
// a PartsTableBuilder, which patches the record count through that file at the end. Layout:
// tables/format.h.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/status.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "tables/format.h"

namespace tables {

inline constexpr std::string_view kPartsFileName = "DOCPARTS.CVD";
inline constexpr std::string_view kPartsTableName = "ORTM_DOCPARTS";
inline constexpr FieldDescriptor kPartsSchema[] = {
    {0, "DOCPARTS_ID", FieldType::kInt32},
    {1, "DOC_ID", FieldType::kText},
    {2, "PART_ID", FieldType::kInt32},
    {30, "PART_DATA", FieldType::kBinary},
};

// The DOCPARTS_ID of the next record: 0 at first and never reset, so the records of a later build
// continue the numbering of the earlier ones. The caller owns it and keeps one for all the builds
// of a process.
struct PartsIdCounter {
  std::int32_t next = 0;
};

// The record of one piece. The caller numbers the records (see PartsIdCounter); `data` is the
// piece's bytes, to which PART_DATA adds one 0x00.
struct PartRecord {
  std::int32_t docparts_id = 0;
  std::string_view doc_id;
  std::int32_t part_id = 0;
  std::span<const std::uint8_t> data;
};

// Writes one parts table front to back into the file it owns: the header at once, then one record
// per Add(), then the record count in Finish(). The first error sticks: later Add() calls do
// nothing and Finish() returns it. Whoever made the file removes it when the table is not
// finished.
class PartsTableBuilder {
 public:
  PartsTableBuilder(std::unique_ptr<platform::WritableFile> file,
                    const platform::CodePage& code_page);
  // Closes the file if neither Finish() nor Abandon() did.
  ~PartsTableBuilder();
  PartsTableBuilder(const PartsTableBuilder&) = delete;
  PartsTableBuilder& operator=(const PartsTableBuilder&) = delete;

  // REQUIRES: Finish() and Abandon() not yet called.
  void Add(const PartRecord& record);
  // Writes the record count over the 0 of the header, flushes the file to the disk and closes it.
  // REQUIRES: Finish() and Abandon() not yet called.
  base::Status Finish();
  // Closes the file as it is, record count 0; its errors are of no interest.
  void Abandon();

  const base::Status& status() const { return status_; }
  // The records added so far; the count Finish() writes.
  std::int32_t record_count() const { return record_count_; }

 private:
  void Write(std::span<const std::uint8_t> bytes);

  std::unique_ptr<platform::WritableFile> file_;
  const platform::CodePage& code_page_;
  base::Status status_;
  std::int32_t record_count_ = 0;
  bool closed_ = false;
};

}  // namespace tables
