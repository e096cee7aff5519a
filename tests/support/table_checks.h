#pragma once

// Helpers shared by the table tests: golden files, and reading a written table back through the
// reader, which checks its whole structure.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tables/coding.h"
#include "tables/table_reader.h"
#include "tests/support/scratch_dir.h"

namespace test_support {

// The bytes of tests/data/<relative>; an empty vector (and a failure) when it cannot be read.
inline tables::Bytes ReadTestData(const std::string& relative) {
  std::ifstream in(std::string(MARVOK_TEST_DATA) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing test data " << relative;
  return tables::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parsed table; a test failure when the reader refuses the bytes.
inline tables::Table ReadBack(std::span<const std::uint8_t> bytes) {
  auto table = tables::ParseTable(bytes);
  EXPECT_TRUE(table.ok()) << table.status().message();
  return table.ok() ? *table : tables::Table{};
}

// The parsed table in the file at `path`; a test failure when it is missing or refused.
inline tables::Table ReadBackFile(const std::filesystem::path& path) {
  SCOPED_TRACE(Utf8Of(path));
  const std::string bytes = ReadTextFile(path);
  EXPECT_FALSE(bytes.empty());
  return ReadBack(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The value of field `name` in record `record` of `table`, as a number or as text.
inline std::int32_t Int(const tables::Table& table, std::size_t record, std::string_view name) {
  EXPECT_GE(table.FieldIndex(name), 0) << name;
  if (record >= table.records.size()) return -1;
  const tables::FieldValue* value = table.Field(table.records[record], name);
  return value != nullptr ? value->int_value : -1;
}

inline std::string Text(const tables::Table& table, std::size_t record, std::string_view name) {
  EXPECT_GE(table.FieldIndex(name), 0) << name;
  if (record >= table.records.size()) return "<missing>";
  const tables::FieldValue* value = table.Field(table.records[record], name);
  return value != nullptr ? tables::FieldText(*value) : "<missing>";
}

}  // namespace test_support
