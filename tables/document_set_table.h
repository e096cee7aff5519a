#pragma once

// The document-set table DOCSET.CVD: one record per document of the batch, all carrying the set's
// id. Written only when a document set is active. Encoded in memory, written in one write.

#include <span>
#include <string>

#include "base/status.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "tables/coding.h"
#include "tables/documents_table.h"
#include "tables/format.h"

namespace tables {

inline constexpr std::string_view kDocumentSetFileName = "DOCSET.CVD";
inline constexpr std::string_view kDocumentSetTableName = "ORTM_DOCSET";
inline constexpr FieldDescriptor kDocumentSetSchema[] = {
    {0, "DOCSET_ID", FieldType::kText},
    {1, "SEQUENCE", FieldType::kInt32},
    {2, "DOC_ID", FieldType::kText},
    {3, "DOC_NAME", FieldType::kText},
};

// One record per document, in `documents`' order, each with its DOC_ID and title; the
// descriptions, counts and sizes are not this table's.
Bytes EncodeDocumentSetTable(std::span<const DocumentRecord> documents,
                             const std::string& doc_set_id, const platform::CodePage& code_page);

base::Status WriteDocumentSetTable(std::span<const DocumentRecord> documents,
                                   const std::string& doc_set_id, const std::string& path,
                                   platform::FileSystem& files,
                                   const platform::CodePage& code_page);

}  // namespace tables
