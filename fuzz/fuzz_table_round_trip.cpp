// The three tables written, then read: whatever documents, set and pieces the input describes,
// DOCS.CVD, DOCSET.CVD and DOCPARTS.CVD parse with the reader's strict checks and give back every
// value written. The input cut at each NUL gives the texts: a document takes three (id, title,
// description), its piece's bytes are its description's; an odd count of texts makes the last one
// the set's id, and the input's length says whether the pieces count as compressed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/document_set_table.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"
#include "tables/table_reader.h"

namespace {

using tables::Bytes;

// Texts are stored as their bytes.
class SameBytes : public platform::CodePage {
 public:
  std::string ToAnsi(std::string_view utf8) const override { return std::string(utf8); }
  std::string FromAnsi(std::string_view ansi) const override { return std::string(ansi); }
};

// A file in memory, for the parts table's builder.
class MemoryFile : public platform::WritableFile {
 public:
  explicit MemoryFile(Bytes& bytes) : bytes_(bytes) {}
  base::Status Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return base::Status::Ok();
  }
  base::Status WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    // WriteAt may only overwrite bytes already written. A write reaching past the current end
    // traps instead of growing the file.
    if (offset + bytes.size() > bytes_.size()) __builtin_trap();
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return base::Status::Ok();
  }
  base::Status Sync() override { return base::Status::Ok(); }
  base::Status Close() override { return base::Status::Ok(); }

 private:
  // Refers to the caller's buffer, so the written bytes can still be read once the builder owns
  // this file.
  Bytes& bytes_;
};

std::string TextOf(const tables::Table& table, const tables::Record& record,
                   std::string_view name) {
  // A missing field or one of another type traps here, so callers have only the value to compare.
  const tables::FieldValue* field = table.Field(record, name);
  if (field == nullptr || field->type != tables::FieldType::kText) __builtin_trap();
  return tables::FieldText(*field);
}

std::int32_t IntOf(const tables::Table& table, const tables::Record& record,
                   std::string_view name) {
  const tables::FieldValue* field = table.Field(record, name);
  if (field == nullptr || field->type != tables::FieldType::kInt32) __builtin_trap();
  return field->int_value;
}

tables::Table Parsed(const Bytes& bytes) {
  // The default options keep the record-count check on, so a table whose header disagrees with its
  // records fails here.
  auto table = tables::ParseTable(bytes);
  if (!table.ok()) __builtin_trap();
  return std::move(*table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const SameBytes code_page;
  std::vector<std::string_view> texts;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    // An empty text between two NULs is kept, but a NUL at the very end adds none: "a", NUL, NUL,
    // "b" gives three texts, and "a", NUL gives one.
    const std::size_t nul = rest.find('\0');
    texts.push_back(rest.substr(0, nul));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  // Changes only the DOC_STATUS that is written and expected; the pieces are stored as they are
  // either way.
  const bool compress = size % 2 == 1;
  // A set exists when the count is not a multiple of three. Three texts give one document and no
  // set; four give one document and a set named by the fourth; with five, the fourth goes unused
  // and the fifth is the set's id. Empty input gives no documents and no set, and the tables must
  // still parse.
  const bool set_active = texts.size() % 3 != 0;
  std::vector<tables::DocumentRecord> documents;
  for (std::size_t i = 0; i + 3 <= texts.size(); i += 3) {
    documents.push_back(
        {texts[i], texts[i + 1], texts[i + 2], 1, static_cast<std::int32_t>(texts[i + 2].size())});
  }
  const std::string set_id = set_active ? std::string(texts.back()) : std::string();
  const tables::DocumentSet doc_set{set_active, set_id, "set", "its description"};

  const tables::Table docs =
      Parsed(tables::EncodeDocumentsTable(documents, compress, doc_set, code_page));
  // The set record adds one to the documents, and the checks below expect it after them all.
  if (docs.records.size() != documents.size() + (set_active ? 1 : 0)) __builtin_trap();
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const tables::Record& record = docs.records[i];
    const tables::DocumentRecord& d = documents[i];
    // The description is compared with what DescriptionText makes of it, while the id and title
    // must come back unchanged.
    if (TextOf(docs, record, "DOC_ID") != d.doc_id || TextOf(docs, record, "DOC_NAME") != d.title ||
        TextOf(docs, record, "DOC_DESC") != tables::DescriptionText(d.description) ||
        IntOf(docs, record, "NUM_PARTS") != d.part_count ||
        IntOf(docs, record, "DOC_SIZE") != d.registered_size ||
        IntOf(docs, record, "DOC_STATUS") != tables::DocumentStatus(compress, set_active)) {
      __builtin_trap();
    }
  }
  if (set_active) {
    const tables::Record& record = docs.records.back();
    if (TextOf(docs, record, "DOC_ID") != set_id ||
        IntOf(docs, record, "DOC_STATUS") != tables::kStatusDocumentSet) {
      __builtin_trap();
    }
    // Written only for an active set. It has one record per document, in the same order, and no
    // record for the set itself.
    const tables::Table set = Parsed(tables::EncodeDocumentSetTable(documents, set_id, code_page));
    if (set.records.size() != documents.size()) __builtin_trap();
    for (std::size_t i = 0; i < documents.size(); ++i) {
      const tables::Record& member = set.records[i];
      if (TextOf(set, member, "DOCSET_ID") != set_id ||
          TextOf(set, member, "DOC_ID") != documents[i].doc_id ||
          TextOf(set, member, "DOC_NAME") != documents[i].title) {
        __builtin_trap();
      }
    }
  }

  // Declared before the builder, whose file holds a reference to it, so that it is destroyed after
  // the builder.
  Bytes parts_bytes;
  tables::PartsTableBuilder builder(std::make_unique<MemoryFile>(parts_bytes), code_page);
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string_view piece = documents[i].description;
    // The loop index serves as DOCPARTS_ID, so ids run from 0 and each record can be checked by
    // its position.
    builder.Add({static_cast<std::int32_t>(i), documents[i].doc_id, 0,
                 std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())});
  }
  // The bytes are parsed only after Finish has succeeded; before that the table need not be
  // complete.
  if (!builder.Finish().ok()) __builtin_trap();
  const tables::Table parts = Parsed(parts_bytes);
  // An empty description still makes a piece, so there is one parts record per document even when
  // PART_DATA is empty.
  if (parts.records.size() != documents.size()) __builtin_trap();
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const tables::Record& record = parts.records[i];
    const tables::FieldValue* data_field = parts.Field(record, "PART_DATA");
    // The null test must come first, since the rest of the condition reads through the pointer.
    // PART_DATA must equal the raw description, NUL-free by the way the input was cut, and not its
    // DescriptionText form.
    if (data_field == nullptr ||
        std::string_view(reinterpret_cast<const char*>(data_field->data.data()),
                         data_field->data.size()) != documents[i].description ||
        IntOf(parts, record, "DOCPARTS_ID") != static_cast<std::int32_t>(i) ||
        TextOf(parts, record, "DOC_ID") != documents[i].doc_id) {
      __builtin_trap();
    }
  }
  return 0;
}
