// The record-by-record reader must judge every file exactly as the table reader does: the same
// records, and the same first problem, worded the same, for every way a file can be broken.

#include "cvdtool/table_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/table_reader.h"
#include "tests/cvdtool/table_files.h"
#include "tests/support/scratch_dir.h"

namespace cvdtool {
namespace {

using namespace cvdtool_test;
using test_support::ScratchDir;

// What the stream makes of `bytes`: the records' offsets, or the first problem.
std::string Streamed(std::span<const std::uint8_t> bytes, bool strict) {
  auto stream = TableStream::Open(bytes);
  if (!stream.ok()) return stream.status().message();
  std::string seen;
  const base::Status s = stream->ForEach(strict, [&](std::size_t, const tables::Record& r) {
    seen += std::to_string(r.offset) + " " + std::to_string(r.fields.size()) + ";";
  });
  return s.ok() ? seen : s.message();
}

std::string Parsed(std::span<const std::uint8_t> bytes, bool strict) {
  auto table = tables::ParseTable(bytes, {.require_count_match = strict});
  if (!table.ok()) return table.status().message();
  std::string seen;
  for (const tables::Record& r : table->records) {
    seen += std::to_string(r.offset) + " " + std::to_string(r.fields.size()) + ";";
  }
  return seen;
}

TEST(TableStreamTest, ReadsEveryFileAsTheTableReaderDoes) {
  ScratchDir dir;
  WriteBuild(dir.path(), GoodBuild());
  for (const char* name : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
    const Bytes whole = ReadFile(dir / name);
    std::vector<Bytes> variants;
    for (std::size_t n = 0; n <= whole.size(); ++n)
      variants.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t at = 0; at < whole.size(); at += 3) {
      Bytes flipped = whole;
      flipped[at] ^= 0x5A;
      variants.push_back(std::move(flipped));
    }
    Bytes longer = whole;
    longer.insert(longer.end(), whole.end() - 10, whole.end());
    variants.push_back(longer);
    for (const Bytes& bytes : variants) {
      for (const bool strict : {true, false}) {
        SCOPED_TRACE(std::string(name) + " of " + std::to_string(bytes.size()) + " bytes" +
                     (strict ? ", strict" : ""));
        EXPECT_EQ(Streamed(bytes, strict), Parsed(bytes, strict));
      }
    }
  }
}

}  // namespace
}  // namespace cvdtool
