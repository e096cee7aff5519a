#pragma once

// The checker behind cvdtool verify, shared by verify.cpp (loading, the documents and parts
// tables) and verify_document_set.cpp (the document set); nothing outside cvdtool/verify*.cpp
// includes it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cvdtool/table_stream.h"
#include "cvdtool/verify.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "tables/coding.h"
#include "tables/format.h"
#include "tables/table_reader.h"

namespace cvdtool::verify_internal {

// What the checks between the tables need of one document record: its place, its counts, and
// what the parts table gave it. The DOC_ID points into the documents table's bytes.
struct DocumentInfo {
  std::string_view id;
  std::size_t index = 0;
  std::size_t offset = 0;
  std::int32_t num_parts = 0;
  std::int32_t size = 0;
  bool compressed = false;
  std::size_t parts = 0;    // parts records with this DOC_ID, in file order
  std::int64_t stored = 0;  // their PART_DATA bytes
};

// A parts record's DOCPARTS_ID and its place, to find the ids that repeat.
struct PartsId {
  std::int32_t id = 0;
  std::size_t index = 0;
  std::size_t offset = 0;
};

// A table file's bytes and its stream, which points into them.
struct Loaded {
  tables::Bytes bytes;
  std::optional<TableStream> stream;
};

inline std::string_view View(const tables::Bytes& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// Reads the tables as streams: the parts table, which may be by far the largest, is read record
// by record, and only what ties the tables together is kept per document.
class Checker {
 public:
  Checker(platform::FileSystem& files, std::string dir, const platform::CodePage& code_page)
      : files_(files), dir_(std::move(dir)), code_page_(code_page) {}

  VerifyReport Run();

 private:
  void Load(Loaded& loaded, std::string_view file, std::string_view table_name,
            std::span<const tables::FieldDescriptor> schema, bool required);

  // Only the first problems are kept (and only they are worded), so a hostile table can fill
  // neither the memory nor the time with them.
  template <typename Text>
  void Problem(Text text) {
    if (++problem_count_ <= kMaxProblemsShown) problems_.push_back(text());
  }

  static std::string Where(std::string_view file, std::size_t index, std::size_t offset);
  static std::string Where(std::string_view file, std::size_t index, const tables::Record& record);

  // A stored text, decoded and escaped, between quotes.
  std::string Shown(std::string_view ansi) const;

  // The documents (by DOC_ID) that parts records may belong to. REQUIRES: sorted by id.
  DocumentInfo* Find(std::string_view id);

  void CheckDocuments(TableStream& docs, const tables::Bytes& bytes);
  // The document-set record: one at most, the last, with no parts.
  void CheckSetRecord(const tables::Table& table, std::size_t i, const tables::Record& record,
                      bool last);
  // A document's record: a known status, the same as the first document's, counts that are not
  // negative; kept in documents_info_ for the parts table's checks unless its id is empty.
  void CheckDocumentRecord(const tables::Table& table, const tables::Bytes& bytes, std::size_t i,
                           const tables::Record& record, std::optional<std::int32_t>& first_status);
  // by_id_: the documents sorted by DOC_ID, each id once; an id that appears twice is a problem.
  void IndexDocumentIds();
  // The set record, the document-set table and the documents' status agree on whether there is a
  // set.
  void CheckSetAgreement(const std::optional<std::int32_t>& first_status);

  void CheckParts(TableStream& parts, bool with_documents);
  // Each DOCPARTS_ID repeated in the parts table is one problem, which names its first two records.
  void CheckPartsIdsOnce();
  void CheckPartOfDocument(const tables::Table& parts, std::size_t i, const tables::Record& part);
  void CheckPartsOfDocuments();

  void CheckDocumentSet(TableStream& docs, std::optional<TableStream>& docset);

  platform::FileSystem& files_;
  std::string dir_;
  const platform::CodePage& code_page_;
  std::vector<std::string> problems_;
  std::size_t problem_count_ = 0;
  bool docset_present_ = false;
  std::optional<std::size_t> set_record_;
  std::size_t set_record_offset_ = 0;
  std::string set_id_;
  std::size_t documents_ = 0;
  std::size_t pieces_ = 0;
  std::vector<DocumentInfo> documents_info_;
  std::vector<DocumentInfo*> by_id_;  // sorted by DOC_ID, one per id
  std::vector<PartsId> parts_ids_;    // every parts record's, while the parts table is read
};

}  // namespace cvdtool::verify_internal
