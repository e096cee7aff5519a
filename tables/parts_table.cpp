/*
 * Streams piece records to an open file whose final count is unknown until the last one. The
 * constructor writes a header with count 0, Add appends records, and Finish patches the count,
 * syncs and closes. All appended bytes go through Write, which does nothing once status_ holds an
 * error, so a failed table keeps the count 0.
 */
#include "tables/parts_table.h"

#include <cassert>
#include <limits>
#include <string>
#include <utility>

#include "tables/coding.h"
#include "tables/table_writer.h"

namespace tables {

using base::Status;

namespace {
constexpr std::uint8_t kFieldCount = static_cast<std::uint8_t>(std::size(kPartsSchema));
constexpr std::size_t kRecordCountOffset = RecordCountOffset(std::size(kPartsSchema));
static_assert(FirstRecordOffset(std::size(kPartsSchema)) == 121);
}  // namespace

PartsTableBuilder::PartsTableBuilder(std::unique_ptr<platform::WritableFile> file,
                                     const platform::CodePage& code_page)
    : file_(std::move(file)), code_page_(code_page) {
  assert(file_ != nullptr);
  // The record count stays 0 until Finish().
  Bytes header;
  header.reserve(FirstRecordOffset(std::size(kPartsSchema)));
  PutTableHeader(header, kPartsTableName, kPartsSchema, 0);
  Write(header);
}

PartsTableBuilder::~PartsTableBuilder() {
  if (!closed_) Abandon();
}

void PartsTableBuilder::Write(std::span<const std::uint8_t> bytes) {
  if (status_.ok()) status_ = file_->Write(bytes);
}

void PartsTableBuilder::Add(const PartRecord& record) {
  assert(!closed_);
  if (!status_.ok()) return;
  // The stored length includes the terminator and must fit 32 bits: 4294967295 bytes plus one
  // would wrap to 0, so 4294967294 is the largest piece accepted.
  if (record.data.size() >= std::numeric_limits<std::uint32_t>::max()) {
    status_ = Status::InvalidInput(std::to_string(record.data.size()) +
                                   "바이트 조각은 조각 레코드에 담기에 너무 큽니다");
    return;
  }
  if (record_count_ == std::numeric_limits<std::int32_t>::max()) {
    status_ = Status::InvalidInput("조각 표에는 레코드를 " + std::to_string(record_count_) +
                                   "개까지만 담을 수 있습니다");
    return;
  }
  Bytes head;
  head.reserve(64 + record.doc_id.size());
  PutU8(head, kFieldCount);
  PutInt32Field(head, kPartsSchema[0].id, record.docparts_id);        // DOCPARTS_ID
  PutTextField(head, kPartsSchema[1].id, record.doc_id, code_page_);  // DOC_ID
  PutInt32Field(head, kPartsSchema[2].id, record.part_id);            // PART_ID
  PutFieldHeader(head, kPartsSchema[3].id, FieldType::kBinary,        // PART_DATA
                 static_cast<std::uint32_t>(record.data.size() + kTerminatorBytes));
  // Only the small head is built in memory; the piece's bytes go straight from the caller's span
  // to the file, then the terminator that the length already counts.
  Write(head);
  Write(record.data);
  constexpr std::uint8_t kZero[1] = {0};
  Write(kZero);
  // Counted only after all three writes succeeded, so a record cut short is never included.
  if (status_.ok()) ++record_count_;
}

Status PartsTableBuilder::Finish() {
  assert(!closed_);
  // Set before any file operation, so the destructor does not close the file again, even after a
  // failure.
  closed_ = true;
  if (status_.ok()) {
    Bytes count;
    PutI32(count, record_count_);
    status_ = file_->WriteAt(kRecordCountOffset, count);
  }
  // Durable before anyone renames it over an older table.
  if (status_.ok()) status_ = file_->Sync();
  // Closes even after an error, but a close error is reported only when nothing failed earlier.
  const Status closed = file_->Close();
  if (status_.ok()) status_ = closed;
  return status_;
}

void PartsTableBuilder::Abandon() {
  if (closed_) return;
  closed_ = true;
  (void)file_->Close();
}

}  // namespace tables
