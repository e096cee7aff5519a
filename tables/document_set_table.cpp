/*
 * Turns the batch's documents into document-set records. The number of records is known up front,
 * so the header carries it from the start and no count is patched in later. Each record repeats
 * the same set id, while position, document id and title come from the document. Encoding touches
 * no file; the writer hands the finished bytes to WriteWholeFile and returns its status.
 */
#include "tables/document_set_table.h"

#include "tables/table_writer.h"

namespace tables {

using base::Status;

namespace {
constexpr std::uint8_t kFieldCount = static_cast<std::uint8_t>(std::size(kDocumentSetSchema));
// Four descriptors give 24 + 23 * 4 + 1 + 4 = 121; a changed field count stops the build here.
static_assert(FirstRecordOffset(std::size(kDocumentSetSchema)) == 121);
}  // namespace

Bytes EncodeDocumentSetTable(std::span<const DocumentRecord> documents,
                             const std::string& doc_set_id, const platform::CodePage& code_page) {
  const std::size_t n = documents.size();
  Bytes out;
  out.reserve(FirstRecordOffset(std::size(kDocumentSetSchema)) + n * 100);
  PutTableHeader(out, kDocumentSetTableName, kDocumentSetSchema, static_cast<std::int32_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    PutU8(out, kFieldCount);
    PutTextField(out, kDocumentSetSchema[0].id, doc_set_id, code_page);           // DOCSET_ID
    // Positions count from 0, so three documents get 0, 1 and 2.
    PutInt32Field(out, kDocumentSetSchema[1].id, static_cast<std::int32_t>(i));   // SEQUENCE
    PutTextField(out, kDocumentSetSchema[2].id, documents[i].doc_id, code_page);  // DOC_ID
    PutTextField(out, kDocumentSetSchema[3].id, documents[i].title, code_page);   // DOC_NAME
  }
  return out;
}

Status WriteDocumentSetTable(std::span<const DocumentRecord> documents,
                             const std::string& doc_set_id, const std::string& path,
                             platform::FileSystem& files, const platform::CodePage& code_page) {
  return WriteWholeFile(files, path, EncodeDocumentSetTable(documents, doc_set_id, code_page));
}

}  // namespace tables
