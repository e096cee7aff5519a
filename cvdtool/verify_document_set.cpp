// The checks of the document set: the set record of the documents table, its agreement with the
// document-set table and the documents' status, and the document-set table against the members.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cvdtool/table_set.h"
#include "cvdtool/table_stream.h"
#include "cvdtool/verify_checker.h"
#include "tables/document_set_table.h"
#include "tables/documents_table.h"

namespace cvdtool::verify_internal {

namespace {

// "(DOC_STATUS 5)", the mark of the document-set record.
std::string SetRecordMark() {
  // Appended one by one: g++ 12 at -O3 warns falsely about "..." + std::string (GCC bug 105329).
  std::string mark = "(DOC_STATUS ";
  mark += std::to_string(tables::kStatusDocumentSet);
  mark += ")";
  return mark;
}

}  // namespace

using tables::Record;
using tables::Table;

// Handles one document-set record at a time. The three checks are independent, so one record can
// give several problems: a second set record that is not the last and has NUM_PARTS 2 gives three.
void Checker::CheckSetRecord(const Table& table, std::size_t i, const Record& record, bool last) {
  if (set_record_) {
    Problem([&] {
      return Where(tables::kDocumentsFileName, i, record) + ": a second document-set record " +
             SetRecordMark();
    });
  } else {
    // Only the first set record fills these fields. A later one leaves them alone, so
    // CheckDocumentSet compares every DOCSET_ID with the first one's DOC_ID.
    set_record_ = i;
    set_record_offset_ = record.offset;
    set_id_ = TextField(table, record, "DOC_ID");
  }
  if (!last) {
    Problem([&] {
      return Where(tables::kDocumentsFileName, i, record) +
             ": the document-set record is not the last one";
    });
  }
  if (IntField(table, record, "NUM_PARTS") != 0) {
    Problem([&] {
      return Where(tables::kDocumentsFileName, i, record) +
             ": the document-set record has NUM_PARTS " +
             std::to_string(IntField(table, record, "NUM_PARTS")) + ", expected 0";
    });
  }
}

void Checker::CheckSetAgreement(const std::optional<std::int32_t>& first_status) {
  // No first status means there was no document to take it from. in_set is then false, and the
  // status check below is skipped rather than reporting a mismatch.
  const bool in_set = first_status && (*first_status & tables::kStatusInSetBit) != 0;
  if (set_record_ && !docset_present_) {
    Problem([&] {
      return std::string(tables::kDocumentsFileName) + ": a document-set record, but no " +
             std::string(tables::kDocumentSetFileName);
    });
  }
  if (!set_record_ && docset_present_) {
    Problem([&] {
      return std::string(tables::kDocumentSetFileName) + " is present, but " +
             std::string(tables::kDocumentsFileName) + " has no document-set record " +
             SetRecordMark();
    });
  }
  // Compares with the set record, not with the set table's presence. With the member bit set, no
  // set record and the set table present, both this problem and the one above are reported.
  if (first_status && in_set != set_record_.has_value()) {
    Problem([&] {
      return std::string(tables::kDocumentsFileName) + ": DOC_STATUS " +
             std::to_string(*first_status) +
             (in_set ? " marks the documents as members of a set, but there is none"
                     : " does not mark the documents as members of the document set");
    });
  }
}

void Checker::CheckDocumentSet(TableStream& docs, std::optional<TableStream>& docset) {
  // Without a set record there is no set_id_ to compare with, and without the set table there is
  // nothing to walk.
  if (!docset || !set_record_) return;
  const Table& docs_table = docs.header();
  const Table& set_table = docset->header();
  // The members, in order: the documents table read again beside the set table.
  docs.Rewind();
  // Shared with next_member, which overwrites it at each call, so the views taken from it below
  // hold for one set-table record only.
  Record doc;
  std::size_t doc_index = 0;
  const auto next_member = [&]() -> bool {
    // Skips set records wherever they stand, so a misplaced one does not shift the pairs: with
    // documents-table records A, set, B, the set table's record 1 is compared with B. doc_index
    // counts the skipped record too, which makes doc_index - 1 B's true index, 2.
    while (!docs.at_end()) {
      if (!docs.Next(doc).ok()) return false;
      ++doc_index;
      if (IntField(docs_table, doc, "DOC_STATUS") != tables::kStatusDocumentSet) return true;
    }
    return false;
  };
  std::size_t records = 0;
  (void)docset->ForEach(false, [&](std::size_t i, const Record& record) {
    // Counted before the early return below, so that set-table records beyond the last member
    // still reach the count check at the end.
    records = i + 1;
    const std::string where = Where(tables::kDocumentSetFileName, i, record);
    const std::string_view docset_id = View(DataField(set_table, record, "DOCSET_ID"));
    if (docset_id != set_id_) {
      Problem([&] {
        return where + ": DOCSET_ID " + Shown(docset_id) + ", expected the set record's DOC_ID " +
               Shown(set_id_);
      });
    }
    const std::int32_t sequence = IntField(set_table, record, "SEQUENCE");
    // SEQUENCE counts from 0, so the third record must hold 2. The signed 64-bit comparison keeps
    // a negative SEQUENCE from turning into a large unsigned number.
    if (sequence != static_cast<std::int64_t>(i)) {
      Problem([&] {
        return where + ": SEQUENCE " + std::to_string(sequence) + ", expected " + std::to_string(i);
      });
    }
    // With no member left to pair, the id and sequence checks above have still been made; the
    // names have nothing to be compared with.
    if (!next_member()) return;
    const std::string doc_where = Where(tables::kDocumentsFileName, doc_index - 1, doc);
    const std::string_view doc_id = View(DataField(set_table, record, "DOC_ID"));
    const std::string_view member_id = View(DataField(docs_table, doc, "DOC_ID"));
    // The stored bytes are compared, and decoded only for the message, so a difference that
    // decoding would hide still counts.
    if (doc_id != member_id) {
      Problem([&] {
        return where + ": DOC_ID " + Shown(doc_id) + ", expected " + Shown(member_id) + " as in " +
               doc_where;
      });
    }
    const std::string_view name = View(DataField(set_table, record, "DOC_NAME"));
    const std::string_view member_name = View(DataField(docs_table, doc, "DOC_NAME"));
    if (name != member_name) {
      Problem([&] {
        return where + ": DOC_NAME " + Shown(name) + ", expected " + Shown(member_name) +
               " as in " + doc_where;
      });
    }
  });
  // Catches members missing from the end, which the pairing cannot see: with 4 documents and 3
  // matching set records, every pair agrees and only this reports the gap.
  if (records != documents_) {
    Problem([&] {
      return std::string(tables::kDocumentSetFileName) + ": " + std::to_string(records) +
             " records, but " + std::string(tables::kDocumentsFileName) + " has " +
             std::to_string(documents_) + " documents";
    });
  }
}

}  // namespace cvdtool::verify_internal
