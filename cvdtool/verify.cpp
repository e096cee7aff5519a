#include "cvdtool/verify.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "cvdtool/table_set.h"
#include "cvdtool/text.h"
#include "tables/document_set_table.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"
#include "tables/pieces.h"

namespace cvdtool {

namespace {

using tables::Record;
using tables::Table;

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

// "(DOC_STATUS 5)", the mark of the document-set record.
std::string SetRecordMark() {
  return "(DOC_STATUS " + std::to_string(tables::kStatusDocumentSet) + ")";
}

class Checker {
 public:
  Checker(std::string dir, const platform::CodePage& code_page)
      : dir_(std::move(dir)), code_page_(code_page) {}

  VerifyReport Run() {
    const std::optional<Table> parts =
        Load(tables::kPartsFileName, tables::kPartsTableName, tables::kPartsSchema, true);
    const std::optional<Table> docs = Load(tables::kDocumentsFileName, tables::kDocumentsTableName,
                                           tables::kDocumentsSchema, true);
    const std::optional<Table> docset =
        Load(tables::kDocumentSetFileName, tables::kDocumentSetTableName,
             tables::kDocumentSetSchema, false);

    if (parts) CheckParts(*parts);
    if (docs) CheckDocuments(*docs);
    if (parts && docs) CheckPartsOfDocuments(*parts, *docs);
    if (docs && docset_present_) CheckDocumentSet(*docs, docset);

    VerifyReport report;
    report.problems = std::move(problems_);
    if (report.problems.empty()) {
      report.summary = "ok: " + std::to_string(documents_) + " document" +
                       (documents_ == 1 ? "" : "s") + ", " + std::to_string(pieces_) + " piece" +
                       (pieces_ == 1 ? "" : "s") +
                       (docset_present_ ? ", a document set" : ", no document set");
    } else {
      report.summary = std::to_string(report.problems.size()) + " problem" +
                       (report.problems.size() == 1 ? "" : "s") + " in " + dir_;
    }
    return report;
  }

 private:
  std::optional<Table> Load(std::string_view file, std::string_view table_name,
                            std::span<const tables::FieldDescriptor> schema, bool required) {
    auto bytes = ReadFileBytes(JoinPath(dir_, file));
    if (!bytes.ok()) {
      if (bytes.status().code() == platform::StatusCode::kNotFound) {
        if (required) Problem(std::string(file) + ": missing");
      } else {
        Problem(std::string(file) + ": " + bytes.status().message());
      }
      return std::nullopt;
    }
    if (file == tables::kDocumentSetFileName) docset_present_ = true;
    auto table = ParseKnownTable(*bytes, table_name, schema);
    if (!table.ok()) {
      Problem(std::string(file) + ": " + table.status().message());
      return std::nullopt;
    }
    if (static_cast<std::size_t>(table->record_count) != table->records.size()) {
      Problem(std::string(file) + ": offset " +
              std::to_string(tables::RecordCountOffset(schema.size())) + ": record count " +
              std::to_string(table->record_count) + ", but " +
              std::to_string(table->records.size()) +
              (table->records.size() == 1 ? " record follows" : " records follow"));
    }
    return std::move(*table);
  }

  void Problem(std::string text) { problems_.push_back(std::move(text)); }

  static std::string Where(std::string_view file, std::size_t index, const Record& record) {
    return std::string(file) + " record " + std::to_string(index) + " (offset " +
           std::to_string(record.offset) + ")";
  }

  // A stored text, decoded and escaped, between quotes.
  std::string Shown(const std::string& ansi) const {
    return "\"" + Printable(code_page_.FromAnsi(ansi)) + "\"";
  }

  void CheckParts(const Table& parts) {
    pieces_ = parts.records.size();
    for (std::size_t i = 0; i < parts.records.size(); ++i) {
      const Record& record = parts.records[i];
      const std::int32_t id = IntField(parts, record, "DOCPARTS_ID");
      if (i == 0) {
        first_parts_id_ = id;
      } else if (static_cast<std::int64_t>(id) !=
                 static_cast<std::int64_t>(first_parts_id_) + static_cast<std::int64_t>(i)) {
        Problem(Where(tables::kPartsFileName, i, record) + ": DOCPARTS_ID " + std::to_string(id) +
                ", expected " + std::to_string(static_cast<std::int64_t>(first_parts_id_) + i) +
                " (consecutive in file order)");
      }
    }
  }

  void CheckDocuments(const Table& docs) {
    std::set<std::string> ids;
    std::optional<std::int32_t> first_status;
    for (std::size_t i = 0; i < docs.records.size(); ++i) {
      const Record& record = docs.records[i];
      const std::int32_t status = IntField(docs, record, "DOC_STATUS");
      const std::string id = TextField(docs, record, "DOC_ID");
      if (status == tables::kStatusDocumentSet) {
        if (set_record_) {
          Problem(Where(tables::kDocumentsFileName, i, record) + ": a second document-set record " +
                  SetRecordMark());
        } else {
          set_record_ = i;
        }
        if (i + 1 != docs.records.size()) {
          Problem(Where(tables::kDocumentsFileName, i, record) +
                  ": the document-set record is not the last one");
        }
        if (IntField(docs, record, "NUM_PARTS") != 0) {
          Problem(Where(tables::kDocumentsFileName, i, record) +
                  ": the document-set record has NUM_PARTS " +
                  std::to_string(IntField(docs, record, "NUM_PARTS")) + ", expected 0");
        }
        continue;
      }
      ++documents_;
      if (!IsDocumentStatus(status)) {
        Problem(Where(tables::kDocumentsFileName, i, record) + ": DOC_STATUS " +
                std::to_string(status) + ", expected " + DocumentStatusList());
      } else if (first_status && status != *first_status) {
        Problem(Where(tables::kDocumentsFileName, i, record) + ": DOC_STATUS " +
                std::to_string(status) + " differs from the first document's " +
                std::to_string(*first_status) +
                " (one build gives every document the same status)");
      } else if (!first_status) {
        first_status = status;
      }
      if (IntField(docs, record, "NUM_PARTS") < 0) {
        Problem(Where(tables::kDocumentsFileName, i, record) + ": NUM_PARTS " +
                std::to_string(IntField(docs, record, "NUM_PARTS")) + " is negative");
      }
      if (!id.empty() && !ids.insert(id).second) {
        Problem(Where(tables::kDocumentsFileName, i, record) + ": DOC_ID " + Shown(id) +
                " appears twice");
      }
    }
    const bool in_set = first_status && (*first_status & tables::kStatusInSetBit) != 0;
    if (set_record_ && !docset_present_) {
      Problem(std::string(tables::kDocumentsFileName) + ": a document-set record, but no " +
              std::string(tables::kDocumentSetFileName));
    }
    if (!set_record_ && docset_present_) {
      Problem(std::string(tables::kDocumentSetFileName) + " is present, but " +
              std::string(tables::kDocumentsFileName) + " has no document-set record " +
              SetRecordMark());
    }
    if (first_status && in_set != set_record_.has_value()) {
      Problem(std::string(tables::kDocumentsFileName) + ": DOC_STATUS " +
              std::to_string(*first_status) +
              (in_set ? " marks the documents as members of a set, but there is none"
                      : " does not mark the documents as members of the document set"));
    }
  }

  void CheckPartsOfDocuments(const Table& parts, const Table& docs) {
    // The parts records of each DOC_ID, in file order.
    std::map<std::string, std::vector<std::size_t>> by_id;
    for (std::size_t i = 0; i < parts.records.size(); ++i) {
      by_id[TextField(parts, parts.records[i], "DOC_ID")].push_back(i);
    }
    std::set<std::string> documents;
    for (std::size_t d = 0; d < docs.records.size(); ++d) {
      const Record& doc = docs.records[d];
      const std::int32_t status = IntField(docs, doc, "DOC_STATUS");
      if (status == tables::kStatusDocumentSet) continue;
      const std::string id = TextField(docs, doc, "DOC_ID");
      const std::int32_t num_parts = IntField(docs, doc, "NUM_PARTS");
      const std::int32_t size = IntField(docs, doc, "DOC_SIZE");
      const bool compressed = (status & tables::kStatusCompressedBit) != 0;
      const std::string where = Where(tables::kDocumentsFileName, d, doc);
      if (id.empty()) {
        // A document whose pieces failed keeps its record with an empty id and no parts.
        if (num_parts != 0 || size != 0) {
          Problem(where + ": an empty DOC_ID with NUM_PARTS " + std::to_string(num_parts) +
                  " and DOC_SIZE " + std::to_string(size) + ", expected 0 and 0");
        }
        continue;
      }
      documents.insert(id);
      const auto found = by_id.find(id);
      const std::vector<std::size_t> none;
      const std::vector<std::size_t>& records = found != by_id.end() ? found->second : none;
      if (static_cast<std::int64_t>(records.size()) != num_parts) {
        Problem(where + ": NUM_PARTS " + std::to_string(num_parts) + ", but " +
                std::to_string(records.size()) + " parts records carry DOC_ID " + Shown(id));
      }
      std::int64_t stored = 0;
      for (std::size_t k = 0; k < records.size(); ++k) {
        const Record& part = parts.records[records[k]];
        const std::string part_where = Where(tables::kPartsFileName, records[k], part);
        const std::int32_t part_id = IntField(parts, part, "PART_ID");
        if (part_id != static_cast<std::int64_t>(k)) {
          Problem(part_where + ": PART_ID " + std::to_string(part_id) + ", expected " +
                  std::to_string(k) + " (piece " + std::to_string(k) + " of DOC_ID " + Shown(id) +
                  " in file order)");
        }
        const tables::Bytes& data = DataField(parts, part, "PART_DATA");
        stored += static_cast<std::int64_t>(data.size());
        if (compressed) {
          auto inflated = InflatePiece(data, tables::kMaxPieceBytes);
          if (!inflated.ok()) {
            Problem(part_where + ": PART_DATA does not inflate: " + inflated.status().message());
          }
        } else if (data.size() > tables::kMaxPieceBytes) {
          Problem(part_where + ": PART_DATA holds " + std::to_string(data.size()) +
                  " bytes, more than a piece's " + std::to_string(tables::kMaxPieceBytes));
        }
      }
      if (compressed && stored != size) {
        Problem(where + ": DOC_SIZE " + std::to_string(size) + ", but the compressed pieces hold " +
                std::to_string(stored) + " bytes");
      } else if (!compressed && size < stored) {
        // Line-end conversion only ever drops bytes, so the source bytes are at least the stored.
        Problem(where + ": DOC_SIZE " + std::to_string(size) + ", less than the " +
                std::to_string(stored) + " bytes its pieces hold");
      }
    }
    for (const auto& [id, records] : by_id) {
      if (documents.count(id) != 0) continue;
      for (std::size_t r : records) {
        Problem(Where(tables::kPartsFileName, r, parts.records[r]) + ": DOC_ID " + Shown(id) +
                " names no document of " + std::string(tables::kDocumentsFileName));
      }
    }
  }

  void CheckDocumentSet(const Table& docs, const std::optional<Table>& docset) {
    if (!docset || !set_record_) return;
    const std::string set_id = TextField(docs, docs.records[*set_record_], "DOC_ID");
    std::vector<std::size_t> members;
    for (std::size_t d = 0; d < docs.records.size(); ++d) {
      if (IntField(docs, docs.records[d], "DOC_STATUS") != tables::kStatusDocumentSet)
        members.push_back(d);
    }
    if (docset->records.size() != members.size()) {
      Problem(std::string(tables::kDocumentSetFileName) + ": " +
              std::to_string(docset->records.size()) + " records, but " +
              std::string(tables::kDocumentsFileName) + " has " + std::to_string(members.size()) +
              " documents");
    }
    for (std::size_t i = 0; i < docset->records.size(); ++i) {
      const Record& record = docset->records[i];
      const std::string where = Where(tables::kDocumentSetFileName, i, record);
      const std::string docset_id = TextField(*docset, record, "DOCSET_ID");
      if (docset_id != set_id) {
        Problem(where + ": DOCSET_ID " + Shown(docset_id) + ", expected the set record's DOC_ID " +
                Shown(set_id));
      }
      const std::int32_t sequence = IntField(*docset, record, "SEQUENCE");
      if (sequence != static_cast<std::int64_t>(i)) {
        Problem(where + ": SEQUENCE " + std::to_string(sequence) + ", expected " +
                std::to_string(i));
      }
      if (i >= members.size()) continue;
      const Record& doc = docs.records[members[i]];
      const std::string doc_id = TextField(*docset, record, "DOC_ID");
      if (doc_id != TextField(docs, doc, "DOC_ID")) {
        Problem(where + ": DOC_ID " + Shown(doc_id) + ", expected " +
                Shown(TextField(docs, doc, "DOC_ID")) + " as in " +
                Where(tables::kDocumentsFileName, members[i], doc));
      }
      const std::string name = TextField(*docset, record, "DOC_NAME");
      if (name != TextField(docs, doc, "DOC_NAME")) {
        Problem(where + ": DOC_NAME " + Shown(name) + ", expected " +
                Shown(TextField(docs, doc, "DOC_NAME")) + " as in " +
                Where(tables::kDocumentsFileName, members[i], doc));
      }
    }
  }

  std::string dir_;
  const platform::CodePage& code_page_;
  std::vector<std::string> problems_;
  bool docset_present_ = false;
  std::optional<std::size_t> set_record_;
  std::size_t documents_ = 0;
  std::size_t pieces_ = 0;
  std::int32_t first_parts_id_ = 0;
};

}  // namespace

VerifyReport VerifyDirectory(const std::string& dir, const platform::CodePage& code_page) {
  return Checker(dir, code_page).Run();
}

}  // namespace cvdtool
