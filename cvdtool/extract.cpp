#include "cvdtool/extract.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "cvdtool/table_set.h"
#include "cvdtool/text.h"
#include "platform/windows_path.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"
#include "tables/pieces.h"

namespace cvdtool {

namespace {

using tables::Bytes;
using tables::Record;
using tables::Table;

constexpr std::size_t kMaxNameBytes = 200;  // leaves room for " (n)" below NAME_MAX

base::Result<Table> LoadTable(platform::FileSystem& files, const std::string& dir,
                              std::string_view file, std::string_view name,
                              std::span<const tables::FieldDescriptor> schema) {
  auto bytes = ReadFileBytes(files, files.JoinPath(dir, std::string(file)));
  if (!bytes.ok()) return bytes.status();
  auto table = ParseKnownTable(*bytes, name, schema);
  if (!table.ok())
    return base::Status::InvalidInput(std::string(file) + ": " + table.status().message());
  return table;
}

// A stored record count that differs from the records present: reported, and the records present
// are still extracted.
std::optional<std::string> CountProblem(std::string_view file, const Table& table) {
  if (static_cast<std::size_t>(table.record_count) == table.records.size()) return std::nullopt;
  return std::string(file) + ": offset " +
         std::to_string(tables::RecordCountOffset(table.schema.size())) + ": record count " +
         std::to_string(table.record_count) + ", but " + std::to_string(table.records.size()) +
         (table.records.size() == 1 ? " record follows" : " records follow");
}

bool Refused(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '<' || c == '>' || c == ':' ||
         c == '"' || c == '|' || c == '?' || c == '*';
}

// Windows opens a device instead of a file under these names, with or without an extension, and
// ignores the blanks that end them. "\xC2\xB9" and so on are the superscript digits in UTF-8.
bool DeviceName(std::string_view name) {
  static constexpr std::string_view kDevices[] = {
      "con",         "prn",         "aux",         "nul",         "com0",        "com1",
      "com2",        "com3",        "com4",        "com5",        "com6",        "com7",
      "com8",        "com9",        "lpt0",        "lpt1",        "lpt2",        "lpt3",
      "lpt4",        "lpt5",        "lpt6",        "lpt7",        "lpt8",        "lpt9",
      "com\xC2\xB9", "com\xC2\xB2", "com\xC2\xB3", "lpt\xC2\xB9", "lpt\xC2\xB2", "lpt\xC2\xB3",
      "conin$",      "conout$"};
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  stem = platform::FoldCase(stem);
  return std::find(std::begin(kDevices), std::end(kDevices), stem) != std::end(kDevices);
}

}  // namespace

std::string SafeFileName(std::string_view title) {
  std::string name;
  for (char ch : title) name += Refused(static_cast<unsigned char>(ch)) ? '_' : ch;
  for (char& ch : name) {
    if (ch != '.') break;
    ch = '_';
  }
  // Each step can undo what an earlier one checked: a cut can leave blanks at the end, dropping
  // them can leave a device name, and a "_" before it can make the name too long again. So the
  // steps run until none changes the name; after a "_" in front no name is a device's, so the
  // second round is the last.
  while (true) {
    if (name.size() > kMaxNameBytes) {
      std::size_t cut = kMaxNameBytes;
      while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
      name.resize(cut);
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) name = "untitled";
    if (!DeviceName(name)) return name;
    name.insert(0, 1, '_');
  }
}

std::string UniqueNames::Take(const std::string& name) {
  const std::string folded = platform::FoldCase(name);
  ++tries_;
  if (taken_.insert(folded).second) return name;
  // The numbers tried before for this name are taken: the next try starts after them.
  int& number = next_number_[folded];
  if (number == 0) number = 2;
  while (true) {
    std::string numbered = name + " (" + std::to_string(number++) + ")";
    ++tries_;
    if (taken_.insert(platform::FoldCase(numbered)).second) return numbered;
  }
}

namespace {

// A document's text from its pieces, taken in PART_ID order and inflated when `compressed`; every
// index from 0 must be there once, and their count must be the document's NUM_PARTS. On failure
// the reason, for the report.
base::Result<Bytes> JoinPieces(const Table& parts, std::vector<const Record*> pieces,
                               bool compressed, std::int32_t num_parts) {
  std::stable_sort(pieces.begin(), pieces.end(), [&](const Record* a, const Record* b) {
    return IntField(parts, *a, "PART_ID") < IntField(parts, *b, "PART_ID");
  });
  Bytes text;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (IntField(parts, *pieces[k], "PART_ID") != static_cast<std::int64_t>(k)) {
      return base::Status::InvalidInput("piece " + std::to_string(k) + " is missing or repeated");
    }
    const Bytes& data = DataField(parts, *pieces[k], "PART_DATA");
    if (!compressed) {
      text.insert(text.end(), data.begin(), data.end());
      continue;
    }
    auto inflated = InflatePiece(data, tables::kMaxPieceBytes);
    if (!inflated.ok()) {
      return base::Status::InvalidInput("piece " + std::to_string(k) + " (offset " +
                                        std::to_string(pieces[k]->offset) +
                                        ") does not inflate: " + inflated.status().message());
    }
    text.insert(text.end(), inflated->begin(), inflated->end());
  }
  if (static_cast<std::int64_t>(pieces.size()) != num_parts) {
    return base::Status::InvalidInput("NUM_PARTS is " + std::to_string(num_parts) + ", but " +
                                      std::to_string(pieces.size()) + " pieces were found");
  }
  return text;
}

// The text as the file gets it: without the read buffer's closing zero, which the last piece
// carries when it ended at the document's end, and with the line ends and the code page asked for.
void ToFileForm(Bytes& text, const ExtractOptions& options, const platform::CodePage& code_page) {
  if (!text.empty() && text.back() == 0) text.pop_back();
  if (options.lf) std::replace(text.begin(), text.end(), std::uint8_t{'\r'}, std::uint8_t{'\n'});
  if (options.utf8) {
    const std::string decoded = code_page.FromAnsi(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    text.assign(decoded.begin(), decoded.end());
  }
}

// The two tables extract reads, each checked against its schema; their failures, and record counts
// that differ from the records present, go into `report`.
struct ExtractTables {
  base::Result<Table> docs;
  base::Result<Table> parts;
};

ExtractTables LoadExtractTables(platform::FileSystem& files, const std::string& dir,
                                ExtractReport& report) {
  ExtractTables loaded{
      LoadTable(files, dir, tables::kDocumentsFileName, tables::kDocumentsTableName,
                tables::kDocumentsSchema),
      LoadTable(files, dir, tables::kPartsFileName, tables::kPartsTableName, tables::kPartsSchema)};
  if (!loaded.docs.ok()) report.errors.push_back(loaded.docs.status().message());
  if (!loaded.parts.ok()) report.errors.push_back(loaded.parts.status().message());
  if (!report.ok()) return loaded;
  for (const auto& problem : {CountProblem(tables::kDocumentsFileName, *loaded.docs),
                              CountProblem(tables::kPartsFileName, *loaded.parts)}) {
    if (problem) report.errors.push_back(*problem);
  }
  return loaded;
}

}  // namespace

ExtractReport ExtractDirectory(platform::FileSystem& files, const std::string& dir,
                               const std::string& outdir, const ExtractOptions& options,
                               const platform::CodePage& code_page) {
  ExtractReport report;
  const ExtractTables loaded = LoadExtractTables(files, dir, report);
  if (!loaded.docs.ok() || !loaded.parts.ok()) return report;
  const Table& docs = *loaded.docs;
  const Table& parts = *loaded.parts;

  auto out = files.OpenFolder(outdir);
  if (!out.ok()) {
    report.errors.push_back(out.status().message());
    return report;
  }

  std::map<std::string, std::vector<const Record*>> parts_of;
  for (const Record& record : parts.records) {
    parts_of[TextField(parts, record, "DOC_ID")].push_back(&record);
  }

  UniqueNames names;
  for (std::size_t d = 0; d < docs.records.size(); ++d) {
    const Record& doc = docs.records[d];
    const std::int32_t status = IntField(docs, doc, "DOC_STATUS");
    if (status == tables::kStatusDocumentSet) continue;
    const std::string id = TextField(docs, doc, "DOC_ID");
    const std::string title = code_page.FromAnsi(TextField(docs, doc, "DOC_NAME"));
    const std::string label = "document " + std::to_string(d) + " \"" + Printable(title) + "\"";
    // The errors go to standard error, which speaks Korean; the report's notes are English.
    const std::string error_label = "문서 " + std::to_string(d) + " \"" + Printable(title) + "\"";
    const auto found = parts_of.find(id);
    if (id.empty() || found == parts_of.end()) {
      report.notes.push_back(label + ": no pieces, nothing written");
      continue;
    }

    base::Result<Bytes> text =
        JoinPieces(parts, found->second, (status & tables::kStatusCompressedBit) != 0,
                   IntField(docs, doc, "NUM_PARTS"));
    if (!text.ok()) {
      report.errors.push_back(error_label + ": " + text.status().message() +
                              "; 아무것도 쓰지 않았습니다");
      continue;
    }
    ToFileForm(*text, options, code_page);

    const std::string name = names.Take(SafeFileName(title));
    const base::Status written = (*out)->WriteNewFile(name, *text);
    if (!written.ok()) {
      report.errors.push_back(error_label + ": " + written.message());
      continue;
    }
    const std::size_t piece_count = found->second.size();
    report.written.push_back(
        PrintablePath(files.JoinPath(outdir, name)) + ": " + std::to_string(piece_count) +
        " piece" + (piece_count == 1 ? "" : "s") + ", " + std::to_string(text->size()) + " bytes");
  }
  return report;
}

}  // namespace cvdtool
