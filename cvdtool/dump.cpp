#include "cvdtool/dump.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "cvdtool/table_stream.h"
#include "cvdtool/text.h"
#include "tables/parts_table.h"
#include "tables/table_reader.h"

namespace cvdtool {

namespace {

using tables::FieldType;

std::string TypeName(FieldType type) {
  switch (type) {
    case FieldType::kInt32:
      return "INT32";
    case FieldType::kText:
      return "TEXT";
    case FieldType::kBinary:
      return "BINARY";
  }
  return "?";
}

std::string Decoded(const tables::Bytes& data, const platform::CodePage& code_page) {
  return code_page.FromAnsi(
      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::string CellText(const tables::FieldValue& field, const platform::CodePage& code_page) {
  switch (field.type) {
    case FieldType::kInt32:
      return std::to_string(field.int_value);
    case FieldType::kText:
      return Printable(Decoded(field.data, code_page));
    case FieldType::kBinary:
      return std::to_string(field.data.size()) + " bytes \"" + Preview(field.data) + "\"";
  }
  return "";
}

// The columns of a table printed as rows of cells, each column padded to its widest cell;
// right-aligned columns for numbers. Widths are measured in a first pass over the rows.
class Columns {
 public:
  explicit Columns(std::vector<bool> right_aligned)
      : right_(std::move(right_aligned)), widths_(right_.size(), 0) {}

  void Measure(const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size() && c < widths_.size(); ++c) {
      widths_[c] = std::max(widths_[c], DisplayWidth(row[c]));
    }
  }

  void Print(std::ostream& out, const std::vector<std::string>& row) const {
    std::string line;
    for (std::size_t c = 0; c < row.size() && c < widths_.size(); ++c) {
      const std::string pad(widths_[c] - DisplayWidth(row[c]), ' ');
      if (c > 0) line += "  ";
      if (right_[c]) line += pad;
      line += row[c];
      if (!right_[c]) line += pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    out << line;
  }

 private:
  std::vector<bool> right_;
  std::vector<std::size_t> widths_;
};

std::string Plural(std::size_t n, const std::string& word) {
  std::string text = std::to_string(n);
  text += ' ';
  text += word;
  if (n != 1) text += 's';
  return text;
}

std::vector<std::string> RowOf(std::size_t index, const tables::Record& record,
                               const platform::CodePage& code_page) {
  std::vector<std::string> row = {std::to_string(index), std::to_string(record.offset)};
  for (const tables::FieldValue& field : record.fields) row.push_back(CellText(field, code_page));
  return row;
}

void WriteText(TableStream& stream, bool strict, const std::string& label, std::size_t file_bytes,
               std::size_t records, const platform::CodePage& code_page, std::ostream& out) {
  const tables::Table& table = stream.header();
  std::string head = PrintablePath(label);
  head += ": table ";
  head += NameText(table.name);
  head += ", " + Plural(table.schema.size(), "field");
  head += ", " + Plural(records, "record");
  head += ", " + Plural(file_bytes, "byte");
  head += '\n';
  if (static_cast<std::size_t>(table.record_count) != records) {
    head += "stored record count " + std::to_string(table.record_count) +
            ": never patched, the build stopped at an unreadable document\n";
  }
  head += '\n';
  out << head;

  Columns schema({true, false, false});
  std::vector<std::vector<std::string>> schema_rows = {{"id", "name", "type"}};
  for (const tables::SchemaField& field : table.schema) {
    schema_rows.push_back({std::to_string(field.id), NameText(field.name), TypeName(field.type)});
  }
  for (const auto& row : schema_rows) schema.Measure(row);
  for (const auto& row : schema_rows) schema.Print(out, row);

  std::vector<bool> right = {true, true};
  std::vector<std::string> header = {"#", "offset"};
  for (const tables::SchemaField& field : table.schema) {
    header.push_back(NameText(field.name));
    right.push_back(field.type == FieldType::kInt32);
  }
  Columns columns(std::move(right));
  columns.Measure(header);
  // The stream was read once already, so these passes cannot fail.
  (void)stream.ForEach(strict, [&](std::size_t r, const tables::Record& record) {
    columns.Measure(RowOf(r, record, code_page));
  });
  out << '\n';
  columns.Print(out, header);
  (void)stream.ForEach(strict, [&](std::size_t r, const tables::Record& record) {
    columns.Print(out, RowOf(r, record, code_page));
  });
}

// Each line of `json` after the first, indented by `indent` more blanks.
std::string Indented(const std::string& json, const std::string& indent) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

// JSON text with DEL and the C1 controls (U+0080 to U+009F) escaped as well: the JSON writer
// escapes only the characters below U+0020, and the others too can move a terminal's cursor.
// Outside its strings JSON text is ASCII without controls, and the writer's output is valid UTF-8,
// where C2 begins a character, so the bytes replaced are always characters of a string.
std::string WithControlsEscaped(const std::string& json) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto c = static_cast<unsigned char>(json[i]);
    const auto next = i + 1 < json.size() ? static_cast<unsigned char>(json[i + 1]) : 0;
    if (c == 0x7F) {
      out += "\\u007f";
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += "\\u00";
      out += kHex[next >> 4];
      out += kHex[next & 0x0F];
      ++i;
    } else {
      out += json[i];
    }
  }
  return out;
}

// A text as the JSON writer writes it: invalid UTF-8 replaced by U+FFFD.
std::string AsWritten(const std::string& text) {
  using nlohmann::ordered_json;
  const std::string quoted =
      ordered_json(text).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  return ordered_json::parse(quoted).get<std::string>();
}

// The key of a record's field: its name as written, or for a name the record has already (two
// names may differ only in bytes that are not UTF-8), the name and the field's id ("NAME#3"), and
// a number after that while the key is still taken ("NAME#3#2"), so that no value of the record
// is lost.
std::string FreeKey(const nlohmann::ordered_json& fields, const std::string& raw_name,
                    int field_id) {
  std::string name = AsWritten(raw_name);
  if (!fields.contains(name)) return name;
  const std::string numbered = name + "#" + std::to_string(field_id);
  std::string key = numbered;
  for (int n = 2; fields.contains(key); ++n) key = numbered + "#" + std::to_string(n);
  return key;
}

void WriteJson(TableStream& stream, bool strict, const std::string& label, std::size_t file_bytes,
               const platform::CodePage& code_page, std::ostream& out) {
  using nlohmann::ordered_json;
  const tables::Table& table = stream.header();
  ordered_json doc;
  doc["file"] = label;
  doc["bytes"] = file_bytes;
  doc["table"] = table.name;
  doc["record_count"] = table.record_count;
  ordered_json schema = ordered_json::array();
  for (const tables::SchemaField& field : table.schema) {
    schema.push_back({{"id", field.id}, {"name", field.name}, {"type", TypeName(field.type)}});
  }
  doc["schema"] = std::move(schema);
  // Invalid UTF-8 (a name that is not ASCII) is replaced, never thrown about.
  constexpr auto kReplace = ordered_json::error_handler_t::replace;
  std::string head = doc.dump(2, ' ', false, kReplace);
  head.resize(head.size() - 2);  // the closing "\n}"
  head += ",\n  \"records\": [";
  out << WithControlsEscaped(head);
  bool first = true;
  (void)stream.ForEach(strict, [&](std::size_t, const tables::Record& record) {
    ordered_json fields = ordered_json::object();
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const tables::FieldValue& field = record.fields[i];
      const std::string key = FreeKey(fields, table.schema[i].name, field.id);
      switch (field.type) {
        case FieldType::kInt32:
          fields[key] = field.int_value;
          break;
        case FieldType::kText:
          fields[key] = Decoded(field.data, code_page);
          break;
        case FieldType::kBinary:
          fields[key] = {{"length", field.data.size()}, {"preview", Preview(field.data)}};
          break;
      }
    }
    const ordered_json entry = {{"offset", record.offset}, {"fields", std::move(fields)}};
    std::string text = first ? "\n    " : ",\n    ";
    text += Indented(entry.dump(2, ' ', false, kReplace), "    ");
    out << WithControlsEscaped(text);
    first = false;
  });
  out << (first ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

base::Status WriteDump(std::span<const std::uint8_t> bytes, const std::string& label,
                       DumpFormat format, const platform::CodePage& code_page, std::ostream& out) {
  auto stream = TableStream::Open(bytes);
  if (!stream.ok()) return base::Status::InvalidInput(label + ": " + stream.status().message());
  // A first pass checks every record before anything is written.
  std::size_t records = 0;
  const auto count = [&records](std::size_t, const tables::Record&) { ++records; };
  bool strict = true;
  base::Status checked = stream->ForEach(true, count);
  if (!checked.ok()) {
    // A parts table with the record count 0 and records after it: older writers left the count
    // unpatched when a build stopped at an unreadable document (this program leaves no table of
    // a failed build), and such tables are still around, so it is shown.
    records = 0;
    strict = false;
    if (stream->header().name != tables::kPartsTableName || stream->header().record_count != 0 ||
        !stream->ForEach(false, count).ok()) {
      return base::Status::InvalidInput(label + ": " + checked.message());
    }
  }
  if (format == DumpFormat::kJson) {
    WriteJson(*stream, strict, label, bytes.size(), code_page, out);
  } else {
    WriteText(*stream, strict, label, bytes.size(), records, code_page, out);
  }
  return base::Status::Ok();
}

base::Result<std::string> DumpTable(std::span<const std::uint8_t> bytes, const std::string& label,
                                    DumpFormat format, const platform::CodePage& code_page) {
  std::ostringstream out;
  base::Status s = WriteDump(bytes, label, format, code_page, out);
  if (!s.ok()) return s;
  return out.str();
}

}  // namespace cvdtool
