/*
 * Checks the tables of a directory against their schemas and against one another, gathering
 * problems instead of stopping at the first. Run loads the tables, then checks documents before
 * parts: the document pass fills documents_info_ and the sorted index by_id_, through which the
 * parts pass finds each part's document and adds to its tallies. CheckPartsOfDocuments then
 * compares those tallies with what the document records state. Records are streamed and not kept,
 * so document ids are views into the loaded bytes, which have to stay in place until Run is done.
 */
#include "cvdtool/verify.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cvdtool/table_set.h"
#include "cvdtool/table_stream.h"
#include "cvdtool/text.h"
#include "cvdtool/verify_checker.h"
#include "tables/document_set_table.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"
#include "tables/pieces.h"

namespace cvdtool {

namespace {

// Every status a document record can have: plain or compressed, in a set or not.
constexpr std::int32_t kDocumentStatuses[] = {
    tables::DocumentStatus(false, false), tables::DocumentStatus(true, false),
    tables::DocumentStatus(false, true), tables::DocumentStatus(true, true)};

bool IsDocumentStatus(std::int32_t status) {
  return std::find(std::begin(kDocumentStatuses), std::end(kDocumentStatuses), status) !=
         std::end(kDocumentStatuses);
}

// "1, 3, 9 or 11".
std::string DocumentStatusList() {
  std::string out;
  for (std::size_t i = 0; i < std::size(kDocumentStatuses); ++i) {
    if (i > 0) out += i + 1 == std::size(kDocumentStatuses) ? " or " : ", ";
    out += std::to_string(kDocumentStatuses[i]);
  }
  return out;
}

}  // namespace

namespace verify_internal {

using tables::Record;
using tables::Table;

// A table that cannot be read through leaves its stream empty, and the checks that need it are
// skipped, so one damaged file does not bring a flood of follow-on problems.
VerifyReport Checker::Run() {
  // These hold the file bytes that the streams and document ids point into, so they have to
  // outlive every check below.
  Loaded parts;
  Loaded docs;
  Loaded docset;
  Load(parts, tables::kPartsFileName, tables::kPartsTableName, tables::kPartsSchema, true);
  Load(docs, tables::kDocumentsFileName, tables::kDocumentsTableName, tables::kDocumentsSchema,
       true);
  // The document set is the one optional table: its absence is no problem.
  Load(docset, tables::kDocumentSetFileName, tables::kDocumentSetTableName,
       tables::kDocumentSetSchema, false);

  // Has to come before CheckParts, which looks documents up in the index built here.
  if (docs.stream) CheckDocuments(*docs.stream, docs.bytes);
  // Without a documents table the DOCPARTS_ID checks still run; only the match of parts to
  // documents is left out.
  if (parts.stream) CheckParts(*parts.stream, docs.stream.has_value());
  if (parts.stream && docs.stream) CheckPartsOfDocuments();
  // docset.stream may be empty here: Load sets docset_present_ once the file is read, before its
  // header and records are checked.
  if (docs.stream && docset_present_) CheckDocumentSet(*docs.stream, docset.stream);

  VerifyReport report;
  report.problems = std::move(problems_);
  report.problem_count = problem_count_;
  // The verdict rests on the count, not on the list of problems. One document with three pieces
  // and no set gives "ok: 1 document, 3 pieces, no document set".
  if (report.problem_count == 0) {
    report.summary = "ok: " + std::to_string(documents_) + " document" +
                     (documents_ == 1 ? "" : "s") + ", " + std::to_string(pieces_) + " piece" +
                     (pieces_ == 1 ? "" : "s") +
                     (docset_present_ ? ", a document set" : ", no document set");
  } else {
    report.summary = std::to_string(report.problem_count) + " problem" +
                     (report.problem_count == 1 ? "" : "s") + " in " + PrintablePath(dir_);
  }
  return report;
}

// Reads the file, checks its header and walks all its records once, setting loaded.stream only
// when all of them parse. A wrong record count is reported but does not keep the table from the
// later checks, which go by the records present.
void Checker::Load(Loaded& loaded, std::string_view file, std::string_view table_name,
                   std::span<const tables::FieldDescriptor> schema, bool required) {
  auto bytes = ReadFileBytes(files_, files_.JoinPath(dir_, std::string(file)));
  if (!bytes.ok()) {
    if (bytes.status().code() == base::StatusCode::kNotFound) {
      if (required) Problem([&] { return std::string(file) + ": missing"; });
    } else {
      Problem([&] { return std::string(file) + ": " + bytes.status().message(); });
    }
    return;
  }
  if (file == tables::kDocumentSetFileName) docset_present_ = true;
  // The bytes move to their final place before the stream is opened, because the stream keeps a
  // span of them.
  loaded.bytes = std::move(*bytes);
  auto stream = TableStream::Open(loaded.bytes);
  base::Status s =
      stream.ok() ? CheckKnownHeader(stream->header(), table_name, schema) : stream.status();
  std::size_t records = 0;
  // Passing false reads to the end of the file whatever count the header states. Later passes
  // parse the same bytes with the same schema, which is why they can ignore ForEach's status.
  if (s.ok()) s = stream->ForEach(false, [&records](std::size_t, const Record&) { ++records; });
  if (!s.ok()) {
    Problem([&] { return std::string(file) + ": " + s.message(); });
    return;
  }
  const std::int32_t stated = stream->header().record_count;
  // A negative count turns into a huge unsigned value in the cast and so shows up as a mismatch
  // too.
  if (static_cast<std::size_t>(stated) != records) {
    Problem([&] {
      return std::string(file) + ": offset " +
             std::to_string(tables::RecordCountOffset(schema.size())) + ": record count " +
             std::to_string(stated) + ", but " + std::to_string(records) +
             (records == 1 ? " record follows" : " records follow");
    });
  }
  loaded.stream = std::move(*stream);
}

// The index is the one ForEach passes, counted from 0, so the first record of a file is shown as
// record 0.
std::string Checker::Where(std::string_view file, std::size_t index, std::size_t offset) {
  return std::string(file) + " record " + std::to_string(index) + " (offset " +
         std::to_string(offset) + ")";
}

std::string Checker::Where(std::string_view file, std::size_t index, const Record& record) {
  return Where(file, index, record.offset);
}

std::string Checker::Shown(std::string_view ansi) const {
  std::string shown = "\"";
  // The conversion comes first, since Printable expects UTF-8 and the stored bytes are in the code
  // page.
  shown += Printable(code_page_.FromAnsi(ansi));
  shown += '"';
  return shown;
}

// A binary search by bytes, valid only once IndexDocumentIds has sorted by_id_. For an id that
// occurs more than once it gives the first record in the file; for an unknown one, null.
DocumentInfo* Checker::Find(std::string_view id) {
  const auto it =
      std::lower_bound(by_id_.begin(), by_id_.end(), id,
                       [](const DocumentInfo* d, std::string_view key) { return d->id < key; });
  return it != by_id_.end() && (*it)->id == id ? *it : nullptr;
}

// Makes two passes: the first only counts, so that the second can tell CheckSetRecord whether its
// record is the last of the file. Ids are indexed after the second pass, when documents_info_ is
// complete.
void Checker::CheckDocuments(TableStream& docs, const tables::Bytes& bytes) {
  const Table& table = docs.header();
  std::optional<std::int32_t> first_status;
  std::size_t count = 0;
  (void)docs.ForEach(false, [&count](std::size_t, const Record&) { ++count; });
  (void)docs.ForEach(false, [&](std::size_t i, const Record& record) {
    if (IntField(table, record, "DOC_STATUS") == tables::kStatusDocumentSet) {
      CheckSetRecord(table, i, record, i + 1 == count);
    } else {
      CheckDocumentRecord(table, bytes, i, record, first_status);
    }
  });
  IndexDocumentIds();
  // first_status is still empty when no document record had a status from the list.
  CheckSetAgreement(first_status);
}

// The first status found in the list becomes the reference for the records after it; one outside
// the list is reported and never becomes the reference. With 5, 1, 3 the 5 is reported as
// unexpected, the 1 is taken as the reference and the 3 is reported as differing from it.
void Checker::CheckDocumentRecord(const Table& table, const tables::Bytes& bytes, std::size_t i,
                                  const Record& record, std::optional<std::int32_t>& first_status) {
  ++documents_;
  const std::int32_t status = IntField(table, record, "DOC_STATUS");
  if (!IsDocumentStatus(status)) {
    Problem([&] {
      return Where(tables::kDocumentsFileName, i, record) + ": DOC_STATUS " +
             std::to_string(status) + ", expected " + DocumentStatusList();
    });
  } else if (first_status && status != *first_status) {
    Problem([&] {
      return Where(tables::kDocumentsFileName, i, record) + ": DOC_STATUS " +
             std::to_string(status) + " differs from the first document's " +
             std::to_string(*first_status) + " (one build gives every document the same status)";
    });
  } else if (!first_status) {
    first_status = status;
  }
  const std::int32_t num_parts = IntField(table, record, "NUM_PARTS");
  const std::int32_t size = IntField(table, record, "DOC_SIZE");
  if (num_parts < 0) {
    Problem([&] {
      return Where(tables::kDocumentsFileName, i, record) + ": NUM_PARTS " +
             std::to_string(num_parts) + " is negative";
    });
  }
  // The id as it stands in the file's bytes, which outlive the record.
  const tables::FieldValue& id_field = *table.Field(record, "DOC_ID");  // the schema was checked
  // The field's offset is that of its header, so the id starts kFieldHeaderBytes later.
  const std::string_view id =
      View(bytes).substr(id_field.offset + tables::kFieldHeaderBytes, id_field.data.size());
  if (id.empty()) {
    // Older writers kept the record of a document whose pieces failed, with an empty id and no
    // parts; this program writes no table of a failed build.
    if (num_parts != 0 || size != 0) {
      Problem([&] {
        return Where(tables::kDocumentsFileName, i, record) + ": an empty DOC_ID with NUM_PARTS " +
               std::to_string(num_parts) + " and DOC_SIZE " + std::to_string(size) +
               ", expected 0 and 0";
      });
    }
    // Such a record counts in documents_ but is not listed, so no part can match it and its totals
    // are not compared.
    return;
  }
  // A record with a bad status or a negative NUM_PARTS is listed all the same, so that its parts
  // still find it. The closing zeros start the tallies that CheckPartOfDocument adds to.
  documents_info_.push_back(
      {id, i, record.offset, num_parts, size, (status & tables::kStatusCompressedBit) != 0, 0, 0});
}

// Sorts stably, so equal ids stay in file order, and keeps the first of each. Ids b, a, b in
// records 0, 1, 2 sort to records 1, 0, 2; record 2 is reported, and the index keeps records 1 and
// 0.
void Checker::IndexDocumentIds() {
  // by_id_ points at the elements of documents_info_, so nothing may be added to that list from
  // here on.
  for (DocumentInfo& d : documents_info_) by_id_.push_back(&d);
  std::stable_sort(by_id_.begin(), by_id_.end(),
                   [](const DocumentInfo* a, const DocumentInfo* b) { return a->id < b->id; });
  for (std::size_t k = 1; k < by_id_.size(); ++k) {
    if (by_id_[k]->id == by_id_[k - 1]->id) {
      Problem([&] {
        return Where(tables::kDocumentsFileName, by_id_[k]->index, by_id_[k]->offset) +
               ": DOC_ID " + Shown(by_id_[k]->id) + " appears twice";
      });
    }
  }
  // Only the index loses the repeats, and only after they are reported; documents_info_ still
  // lists them for CheckPartsOfDocuments.
  by_id_.erase(
      std::unique(by_id_.begin(), by_id_.end(),
                  [](const DocumentInfo* a, const DocumentInfo* b) { return a->id == b->id; }),
      by_id_.end());
  // The set record's DOC_ID is one of the table's too: no document may share it.
  if (const DocumentInfo* doc = set_record_ ? Find(set_id_) : nullptr; doc != nullptr) {
    Problem([&] {
      return Where(tables::kDocumentsFileName, *set_record_, set_record_offset_) +
             ": the document-set record's DOC_ID " + Shown(set_id_) + " appears twice, also in " +
             Where(tables::kDocumentsFileName, doc->index, doc->offset);
    });
  }
}

void Checker::CheckParts(TableStream& parts, bool with_documents) {
  const Table& table = parts.header();
  std::int32_t first_parts_id = 0;
  (void)parts.ForEach(false, [&](std::size_t i, const Record& record) {
    pieces_ = i + 1;
    const std::int32_t id = IntField(table, record, "DOCPARTS_ID");
    // Numbering may start anywhere: the first record sets the base. If it has 100, record 2 is
    // expected to have 102.
    if (i == 0) first_parts_id = id;
    // In 64 bits: the ids are signed, and the record index may exceed what 32 bits hold.
    const std::int64_t expected =
        static_cast<std::int64_t>(first_parts_id) + static_cast<std::int64_t>(i);
    if (static_cast<std::int64_t>(id) != expected) {
      Problem([&] {
        return Where(tables::kPartsFileName, i, record) + ": DOCPARTS_ID " + std::to_string(id) +
               ", expected " + std::to_string(expected) + " (consecutive in file order)";
      });
    }
    if (with_documents) CheckPartOfDocument(table, i, record);
    // Collected for CheckPartsIdsOnce, which needs the ids of the whole file.
    parts_ids_.push_back({id, i, record.offset});
  });
  CheckPartsIdsOnce();
}

// Sorts the ids stably and reports each repeated id once, at its second record. Ids 5, 6, 5, 5
// give a run of three 5s from records 0, 2 and 3: the problem is placed at record 2 and says that
// the id appears 3 times, first in record 0.
void Checker::CheckPartsIdsOnce() {
  std::stable_sort(parts_ids_.begin(), parts_ids_.end(),
                   [](const PartsId& a, const PartsId& b) { return a.id < b.id; });
  for (std::size_t k = 0; k < parts_ids_.size();) {
    std::size_t end = k + 1;
    while (end < parts_ids_.size() && parts_ids_[end].id == parts_ids_[k].id) ++end;
    if (end - k > 1) {
      Problem([&] {
        return Where(tables::kPartsFileName, parts_ids_[k + 1].index, parts_ids_[k + 1].offset) +
               ": DOCPARTS_ID " + std::to_string(parts_ids_[k].id) + " appears " +
               std::to_string(end - k) + " times, first in record " +
               std::to_string(parts_ids_[k].index);
      });
    }
    k = end;
  }
  parts_ids_ = {};
}

// Matches one part to its document by the stored bytes of DOC_ID, then checks its place in the
// document and its data. A part that names no document is reported and adds to no tally.
void Checker::CheckPartOfDocument(const Table& parts, std::size_t i, const Record& part) {
  const std::string_view id = View(DataField(parts, part, "DOC_ID"));
  DocumentInfo* doc = Find(id);
  const std::string part_where = Where(tables::kPartsFileName, i, part);
  if (doc == nullptr) {
    Problem([&] {
      return part_where + ": DOC_ID " + Shown(id) + " names no document of " +
             std::string(tables::kDocumentsFileName);
    });
    return;
  }
  // The number of this document's parts seen so far is the PART_ID expected next, and it advances
  // even after a wrong one. For 0, 2, 2 the second part is reported, since 1 was expected, and the
  // third passes.
  const std::size_t k = doc->parts++;
  const std::int32_t part_id = IntField(parts, part, "PART_ID");
  if (part_id != static_cast<std::int64_t>(k)) {
    Problem([&] {
      return part_where + ": PART_ID " + std::to_string(part_id) + ", expected " +
             std::to_string(k) + " (piece " + std::to_string(k) + " of DOC_ID " + Shown(id) +
             " in file order)";
    });
  }
  const tables::Bytes& data = DataField(parts, part, "PART_DATA");
  // Adds the size as stored, before any inflating; DOC_SIZE is later compared with this sum.
  doc->stored += static_cast<std::int64_t>(data.size());
  if (doc->compressed) {
    // The inflated bytes are dropped: what counts is that the data is one whole stream within the
    // same limit that plain pieces have.
    auto inflated = InflatePiece(data, tables::kMaxPieceBytes);
    if (!inflated.ok()) {
      Problem([&] {
        return part_where + ": PART_DATA does not inflate: " + inflated.status().message();
      });
    }
  } else if (data.size() > tables::kMaxPieceBytes) {
    Problem([&] {
      return part_where + ": PART_DATA holds " + std::to_string(data.size()) +
             " bytes, more than a piece's " + std::to_string(tables::kMaxPieceBytes);
    });
  }
}

// Runs after CheckParts, when the tallies are complete. The Find below cannot give null, because
// every listed document was indexed and removing repeats left one entry for each id.
void Checker::CheckPartsOfDocuments() {
  for (const DocumentInfo& listed : documents_info_) {
    // A repeated DOC_ID shares the parts of its first record.
    const DocumentInfo& doc = *Find(listed.id);
    const std::string where = Where(tables::kDocumentsFileName, listed.index, listed.offset);
    if (static_cast<std::int64_t>(doc.parts) != listed.num_parts) {
      Problem([&] {
        return where + ": NUM_PARTS " + std::to_string(listed.num_parts) + ", but " +
               std::to_string(doc.parts) + " parts records carry DOC_ID " + Shown(listed.id);
      });
    }
    // Compressed pieces have to add up to DOC_SIZE exactly, plain ones may hold less. With 400 and
    // 250 stored bytes, a compressed document needs 650, while a plain one passes with 650 or 700
    // and is reported with 640.
    if (listed.compressed && doc.stored != listed.size) {
      Problem([&] {
        return where + ": DOC_SIZE " + std::to_string(listed.size) +
               ", but the compressed pieces hold " + std::to_string(doc.stored) + " bytes";
      });
    } else if (!listed.compressed && listed.size < doc.stored) {
      // Line-end conversion only ever drops bytes, so the cut bytes are at least the stored.
      Problem([&] {
        return where + ": DOC_SIZE " + std::to_string(listed.size) + ", less than the " +
               std::to_string(doc.stored) + " bytes its pieces hold";
      });
    }
  }
}

}  // namespace verify_internal

VerifyReport VerifyDirectory(platform::FileSystem& files, const std::string& dir,
                             const platform::CodePage& code_page) {
  // A Checker serves a single run, since Run adds to its tallies and moves its problems out, so
  // each call builds a new one.
  return verify_internal::Checker(files, dir, code_page).Run();
}

}  // namespace cvdtool
