/*
 * Encodes the batch's documents, and the active document set if there is one, as rows of a single
 * schema. Both kinds of record go through PutRecord, which fixes the field order, so they differ
 * only in the Row they pass. The encoder settles the record count and the documents' shared status
 * before the first record; the writer passes the result on to WriteWholeFile.
 */
#include "tables/documents_table.h"

#include "tables/table_writer.h"

namespace tables {

using base::Status;

namespace {

constexpr std::uint8_t kFieldCount = static_cast<std::uint8_t>(std::size(kDocumentsSchema));
static_assert(FirstRecordOffset(std::size(kDocumentsSchema)) == 236);

// The values that vary from record to record; the remaining three fields are written as 0. The
// views borrow their text, so a Row must not outlive the strings behind it.
struct Row {
  std::string_view id;
  std::string_view name;
  std::string_view desc;
  std::int32_t num_parts;
  std::int32_t status;
  std::int32_t size;
};

void PutRecord(Bytes& out, const Row& row, const platform::CodePage& code_page) {
  PutU8(out, kFieldCount);
  PutTextField(out, kDocumentsSchema[0].id, row.id, code_page);                     // DOC_ID
  PutTextField(out, kDocumentsSchema[1].id, row.name, code_page);                   // DOC_NAME
  // Holds for the set's record too: an empty set description is replaced in the same way.
  PutTextField(out, kDocumentsSchema[2].id, DescriptionText(row.desc), code_page);  // DOC_DESC
  PutInt32Field(out, kDocumentsSchema[3].id, row.num_parts);                        // NUM_PARTS
  PutInt32Field(out, kDocumentsSchema[4].id, row.status);                           // DOC_STATUS
  PutInt32Field(out, kDocumentsSchema[5].id, 0);                                    // CUR_PARTS
  PutInt32Field(out, kDocumentsSchema[6].id, 0);                                    // CUR_LINE
  PutInt32Field(out, kDocumentsSchema[7].id, row.size);                             // DOC_SIZE
  PutInt32Field(out, kDocumentsSchema[8].id, 0);                                    // READTIME
}

}  // namespace

Bytes EncodeDocumentsTable(std::span<const DocumentRecord> documents, bool compress,
                           const DocumentSet& doc_set, const platform::CodePage& code_page) {
  // The header goes out before the records, so the set's own record must be counted here: three
  // documents and an active set give 4.
  const std::size_t records = documents.size() + (doc_set.active ? 1 : 0);
  Bytes out;
  out.reserve(FirstRecordOffset(std::size(kDocumentsSchema)) + records * 160);
  PutTableHeader(out, kDocumentsTableName, kDocumentsSchema, static_cast<std::int32_t>(records));
  // One status serves all the documents: compressed and in an active set gives 1 | 2 | 8 = 11.
  const std::int32_t status = DocumentStatus(compress, doc_set.active);
  for (const DocumentRecord& d : documents) {
    PutRecord(out, {d.doc_id, d.title, d.description, d.part_count, status, d.registered_size},
              code_page);
  }
  if (doc_set.active) {
    PutRecord(out, {doc_set.id, doc_set.name, doc_set.desc, 0, kStatusDocumentSet, 0}, code_page);
  }
  return out;
}

Status WriteDocumentsTable(std::span<const DocumentRecord> documents, bool compress,
                           const DocumentSet& doc_set, const std::string& path,
                           platform::FileSystem& files, const platform::CodePage& code_page) {
  return WriteWholeFile(files, path, EncodeDocumentsTable(documents, compress, doc_set, code_page));
}

}  // namespace tables
