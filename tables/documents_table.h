#pragma once

// The documents table DOCS.CVD: one record per document of the batch, then the document-set record
// when a set is active. Encoded in memory, written in one write.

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

inline constexpr std::string_view kDocumentsFileName = "DOCS.CVD";
inline constexpr std::string_view kDocumentsTableName = "ORTM_DOCS";
inline constexpr FieldDescriptor kDocumentsSchema[] = {
    {0, "DOC_ID", FieldType::kText},      {1, "DOC_NAME", FieldType::kText},
    {2, "DOC_DESC", FieldType::kText},    {3, "NUM_PARTS", FieldType::kInt32},
    {4, "DOC_STATUS", FieldType::kInt32}, {5, "CUR_PARTS", FieldType::kInt32},
    {6, "CUR_LINE", FieldType::kInt32},   {7, "DOC_SIZE", FieldType::kInt32},
    {8, "READTIME", FieldType::kInt32},
};

inline constexpr std::string_view kNoDescription = "<없음>";

// DOC_STATUS of a document: 1, or 3 with compressed pieces (the bit of value 2); the bit of value 8
// marks a member of the document set. The set's own record has 5.
inline constexpr std::int32_t kStatusPlain = 1;
inline constexpr std::int32_t kStatusCompressedBit = 2;
inline constexpr std::int32_t kStatusCompressed = kStatusPlain | kStatusCompressedBit;
inline constexpr std::int32_t kStatusInSetBit = 8;
inline constexpr std::int32_t kStatusDocumentSet = 5;

// What the documents table needs to know of the document set.
struct DocumentSet {
  bool active = false;
  std::string id;    // doc_set_id
  std::string name;  // doc_set_name
  std::string desc;  // doc_set_desc
};

// 1, 3, 9 or 11.
constexpr std::int32_t DocumentStatus(bool compress, bool doc_set_active) {
  return (compress ? kStatusCompressed : kStatusPlain) | (doc_set_active ? kStatusInSetBit : 0);
}
static_assert(DocumentStatus(false, false) == 1 && DocumentStatus(true, false) == 3 &&
              DocumentStatus(false, true) == 9 && DocumentStatus(true, true) == 11);

// One document's record: its DOC_ID (empty for a document that failed), its title and
// description as the user gave them, its pieces and the size it registers.
struct DocumentRecord {
  std::string_view doc_id{};
  std::string_view title{};
  std::string_view description{};
  std::int32_t part_count = 0;
  std::int32_t registered_size = 0;
};

// The DOC_DESC of a description: an empty one reads "<없음>"; blanks are kept as typed.
constexpr std::string_view DescriptionText(std::string_view description) {
  return description.empty() ? kNoDescription : description;
}

// One record per document in `documents`' order, then the set's record when it is active.
Bytes EncodeDocumentsTable(std::span<const DocumentRecord> documents, bool compress,
                           const DocumentSet& doc_set, const platform::CodePage& code_page);

base::Status WriteDocumentsTable(std::span<const DocumentRecord> documents, bool compress,
                                 const DocumentSet& doc_set, const std::string& path,
                                 platform::FileSystem& files, const platform::CodePage& code_page);

}  // namespace tables
