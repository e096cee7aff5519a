#include "cvdtool/dump.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "cvdtool/text.h"
#include "tables/parts_table.h"
#include "tables/table_reader.h"

namespace cvdtool {

namespace {

using tables::FieldType;

std::string TypeName(FieldType type) {
  switch (type) {
    case FieldType::TYPE_INT32:
      return "INT32";
    case FieldType::TYPE_TEXT:
      return "TEXT";
    case FieldType::TYPE_BINARY:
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
    case FieldType::TYPE_INT32:
      return std::to_string(field.int_value);
    case FieldType::TYPE_TEXT:
      return Printable(Decoded(field.data, code_page));
    case FieldType::TYPE_BINARY:
      return std::to_string(field.data.size()) + " bytes \"" + Preview(field.data) + "\"";
  }
  return "";
}

// Rows of cells, each column padded to its widest cell; right-aligned columns for numbers.
std::string Columns(const std::vector<std::vector<std::string>>& rows,
                    const std::vector<bool>& right_aligned) {
  std::vector<std::size_t> widths(right_aligned.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - DisplayWidth(row[c]), ' ');
      if (c > 0) line += "  ";
      line += right_aligned[c] ? pad + row[c] : row[c] + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string Plural(std::size_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string AsText(const tables::Table& table, const std::string& label, std::size_t file_bytes,
                   const platform::CodePage& code_page) {
  std::string out = Printable(label) + ": table " + NameText(table.name) + ", " +
                    Plural(table.schema.size(), "field") + ", " +
                    Plural(table.records.size(), "record") + ", " + Plural(file_bytes, "byte") +
                    "\n";
  if (static_cast<std::size_t>(table.record_count) != table.records.size()) {
    out += "stored record count " + std::to_string(table.record_count) +
           ": never patched, the build stopped at an unreadable document\n";
  }
  out += "\n";

  std::vector<std::vector<std::string>> schema_rows = {{"id", "name", "type"}};
  for (const tables::SchemaField& field : table.schema) {
    schema_rows.push_back({std::to_string(field.id), NameText(field.name), TypeName(field.type)});
  }
  out += Columns(schema_rows, {true, false, false});

  std::vector<std::vector<std::string>> rows;
  std::vector<bool> right = {true, true};
  std::vector<std::string> header = {"#", "offset"};
  for (const tables::SchemaField& field : table.schema) {
    header.push_back(NameText(field.name));
    right.push_back(field.type == FieldType::TYPE_INT32);
  }
  rows.push_back(std::move(header));
  for (std::size_t r = 0; r < table.records.size(); ++r) {
    const tables::Record& record = table.records[r];
    std::vector<std::string> row = {std::to_string(r), std::to_string(record.offset)};
    for (const tables::FieldValue& field : record.fields) row.push_back(CellText(field, code_page));
    rows.push_back(std::move(row));
  }
  out += "\n" + Columns(rows, right);
  return out;
}

std::string AsJson(const tables::Table& table, const std::string& label, std::size_t file_bytes,
                   const platform::CodePage& code_page) {
  using nlohmann::ordered_json;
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
  ordered_json records = ordered_json::array();
  for (const tables::Record& record : table.records) {
    ordered_json fields = ordered_json::object();
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const tables::FieldValue& field = record.fields[i];
      std::string key = table.schema[i].name;
      if (fields.contains(key)) key += "#" + std::to_string(field.id);  // a repeated name
      switch (field.type) {
        case FieldType::TYPE_INT32:
          fields[key] = field.int_value;
          break;
        case FieldType::TYPE_TEXT:
          fields[key] = Decoded(field.data, code_page);
          break;
        case FieldType::TYPE_BINARY:
          fields[key] = {{"length", field.data.size()}, {"preview", Preview(field.data)}};
          break;
      }
    }
    records.push_back({{"offset", record.offset}, {"fields", std::move(fields)}});
  }
  doc["records"] = std::move(records);
  // Invalid UTF-8 (a name that is not ASCII) is replaced, never thrown about.
  return doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

platform::Result<std::string> DumpTable(std::span<const std::uint8_t> bytes,
                                        const std::string& label, DumpFormat format,
                                        const platform::CodePage& code_page) {
  auto table = tables::ParseTable(bytes);
  if (!table.ok()) {
    // A parts table whose build stopped at an unreadable document keeps the count 0 it was
    // written with; it is still a table the program writes, so it is shown.
    auto unpatched = tables::ParseTable(bytes, {.require_count_match = false});
    if (!unpatched.ok() || unpatched->name != tables::kPartsTableName ||
        unpatched->record_count != 0) {
      return platform::Status::InvalidInput(label + ": " + table.status().message());
    }
    table = std::move(unpatched);
  }
  if (format == DumpFormat::kJson) return AsJson(*table, label, bytes.size(), code_page);
  return AsText(*table, label, bytes.size(), code_page);
}

}  // namespace cvdtool
