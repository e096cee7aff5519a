/*
 * Makes the table files that the cvdtool tests read, along two routes. GoodBuild gives a
 * consistent build in memory, which a test may alter before WriteBuild encodes it field by field
 * into a directory, checking nothing. BuildInto runs the real pipeline against fake services
 * instead and copies the finished tables out of the fake file system. Compressed pieces come from
 * Deflate on both routes. Lines makes long input texts, and Converted gives the text to expect
 * back from a build.
 */
#include "tests/cvdtool/table_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "pipeline/build_database.h"
#include "tables/document_set_table.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"
#include "tables/table_writer.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"
#include "tests/support/scratch_dir.h"

namespace cvdtool_test {

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(test_support::PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(test_support::PathOf(path), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes Deflate(std::span<const std::uint8_t> data) {
  // compressBound gives the worst-case length, so the buffer cannot be too small; compress2 then
  // overwrites length with the bytes really used, and the resize below drops the rest.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  Bytes out(length);
  EXPECT_EQ(compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), 6), Z_OK);
  out.resize(length);
  return out;
}

Build GoodBuild() {
  Build b;
  const Bytes p0 = Deflate(test_support::ToBytes("first\rpiece\r"));
  const Bytes p1 = Deflate(test_support::ToBytes("second\r"));
  // The zero is appended as a char because one inside the literal would end the text on its
  // conversion to std::string. It makes this piece 7 bytes long before compression.
  const Bytes p2 = Deflate(test_support::ToBytes(std::string("other\r") + '\0'));
  // DOCPARTS_ID starts at 7 and runs on across the documents, while PART_ID restarts at 0 in each.
  b.parts = {{7, kDoc0, 0, p0}, {8, kDoc0, 1, p1}, {9, kDoc1, 0, p2}};
  // DOC_SIZE of a compressed document is the sum of its pieces' compressed lengths, so it has to
  // be computed.
  const auto s0 = static_cast<std::int32_t>(p0.size() + p1.size());
  const auto s1 = static_cast<std::int32_t>(p2.size());
  // The set record comes last, with status 5, no parts and no size; both documents carry status
  // 11.
  b.docs = {{kDoc0, "One", 2, 11, s0}, {kDoc1, "Two", 1, 11, s1}, {kSet, "Set", 0, 5, 0}};
  b.docset = std::vector<SetEntry>{{kSet, 0, kDoc0, "One"}, {kSet, 1, kDoc1, "Two"}};
  return b;
}

void WriteBuild(const std::string& dir, const Build& b) {
  test_support::Utf8CodePage ascii;
  using namespace tables;
  Bytes parts;
  PutTableHeader(parts, kPartsTableName, kPartsSchema,
                 b.parts_count.value_or(static_cast<std::int32_t>(b.parts.size())));
  for (const Part& p : b.parts) {
    // The leading byte is the number of fields that follow, so it must change along with the Put
    // calls: 4 here, 9 for a document, 4 for a set entry.
    PutU8(parts, 4);
    PutInt32Field(parts, 0, p.docparts_id);
    PutTextField(parts, 1, p.doc_id, ascii);
    PutInt32Field(parts, 2, p.part_id);
    PutBinaryField(parts, 30, p.data);
  }
  WriteFile(dir + "/DOCPARTS.CVD", parts);
  Bytes docs;
  PutTableHeader(docs, kDocumentsTableName, kDocumentsSchema,
                 static_cast<std::int32_t>(b.docs.size()));
  for (const Doc& d : b.docs) {
    PutU8(docs, 9);
    PutTextField(docs, 0, d.id, ascii);
    PutTextField(docs, 1, d.name, ascii);
    PutTextField(docs, 2, "<none>", ascii);
    PutInt32Field(docs, 3, d.num_parts);
    PutInt32Field(docs, 4, d.status);
    PutInt32Field(docs, 5, 0);
    PutInt32Field(docs, 6, 0);
    PutInt32Field(docs, 7, d.size);
    PutInt32Field(docs, 8, 0);
  }
  WriteFile(dir + "/DOCS.CVD", docs);
  // Without a docset no DOCSET.CVD is written, and one already in dir stays there, so use a fresh
  // directory for each build.
  if (!b.docset) return;
  Bytes set;
  PutTableHeader(set, kDocumentSetTableName, kDocumentSetSchema,
                 static_cast<std::int32_t>(b.docset->size()));
  for (const SetEntry& e : *b.docset) {
    PutU8(set, 4);
    PutTextField(set, 0, e.set_id, ascii);
    PutInt32Field(set, 1, e.sequence);
    PutTextField(set, 2, e.doc_id, ascii);
    PutTextField(set, 3, e.name, ascii);
  }
  WriteFile(dir + "/DOCSET.CVD", set);
}

namespace {

// The compression library's contract: a zlib stream of the piece.
class ZlibCompressor : public platform::Compressor {
 public:
  base::Result<std::int32_t> Compress(std::span<const std::uint8_t> input,
                                      std::vector<std::uint8_t>& output) override {
    output = Deflate(input);
    return static_cast<std::int32_t>(output.size());
  }
};

}  // namespace

void BuildInto(const std::string& dir, const std::vector<Document>& documents, bool compress,
               bool doc_set, platform::CodePage& code_page) {
  test_support::FakeServices fake;
  ZlibCompressor compressor;
  platform::Services services = platform::ReplaceServices(
      fake.services(), {.code_page = &code_page, .compressor = &compressor});
  pipeline::AppState state;
  state.mode = pipeline::RunMode::kListFile;
  state.compress = compress;
  state.doc_set_active = doc_set;
  state.doc_set_name = "묶음";
  state.doc_set_id = "20000715142950999";
  pipeline::DocumentBatch batch;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string path = "/docs/" + std::to_string(i) + ".txt";
    fake.files.PutFile(path, std::string_view(documents[i].text));
    batch.push_back({path, documents[i].title, ""});
  }
  tables::PartsIdCounter parts_ids;
  // ASSERT_THAT returns from this function alone, so after a failed build the calling test runs on
  // with no tables copied.
  ASSERT_THAT(pipeline::BuildDatabase(batch, state, parts_ids, services), test_support::IsOk());
  for (std::string_view name :
       {tables::kPartsFileName, tables::kDocumentsFileName, tables::kDocumentSetFileName}) {
    // A table the build did not make, such as DOCSET.CVD without a set, is skipped.
    if (auto bytes = fake.files.GetFile("/cwd/" + std::string(name))) {
      WriteFile(dir + "/" + std::string(name), *bytes);
    }
  }
}

std::string Converted(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "a\r\nb\n" becomes "a\rb\r": the LF after a CR is dropped, as the CR has been copied
    // already, and a lone LF turns into a CR.
    if (text[i] != '\n') {
      out += text[i];
    } else if (i == 0 || text[i - 1] != '\r') {
      out += '\r';
    }
  }
  return out;
}

std::string Lines(std::size_t bytes, const std::string& end) {
  std::string text;
  for (int n = 0; text.size() < bytes; ++n) {
    text += "line " + std::to_string(n) + " of a long document" + end;
  }
  return text;
}

}  // namespace cvdtool_test
