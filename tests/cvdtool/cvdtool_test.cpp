/*
 * Tests the cvdtool commands from two directions. Some tests run the project's own build over
 * in-memory documents, copy the tables it makes to a temporary directory, and check that verify,
 * dump and extract give back what went in. Others take GoodBuild, damage the struct, and serialize
 * it with WriteBuild, which checks nothing, so the fault reaches the library on disk. Tests on the
 * CvdtoolTest fixture mostly go through the command line and its exit codes, while the plain ones
 * call the library functions directly. Temporary directories last for one scope, so cases do not
 * see each other's files.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cvdtool/cli.h"
#include "cvdtool/dump.h"
#include "cvdtool/extract.h"
#include "cvdtool/text.h"
#include "cvdtool/verify.h"
#include "pipeline/build_database.h"
#include "tables/document_set_table.h"
#include "tables/documents_table.h"
#include "tables/parts_table.h"
#include "tables/table_writer.h"
#include "tests/support/fakes.h"
#include "tests/support/table_checks.h"

namespace cvdtool {
namespace {

namespace fs = std::filesystem;
using tables::Bytes;
using Strings = std::vector<std::string>;

// A fresh directory under the system's temporary directory, removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "cvdtool-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place with a unique suffix, so it needs the
    // writable buffer of a local string, not a literal.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload with an error code does not throw for file system errors, which matters in a
    // destructor: a failed removal is ignored and does not end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Truncates an existing file, which the tests rely on when they replace one table of a finished
// build with a shortened copy.
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty bytes, so a missing output shows up as a failed
// comparison and not as an exception.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes Deflate(std::span<const std::uint8_t> data) {
  // compressBound gives the worst-case size for the buffer; compress2 then overwrites length with
  // the bytes really used, and the resize cuts the buffer to that.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  Bytes out(length);
  EXPECT_EQ(compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), 6), Z_OK);
  out.resize(length);
  return out;
}

// The compression library's contract over the in-memory file system: a zlib stream of the source.
class ZlibCompressor : public platform::Compressor {
 public:
  explicit ZlibCompressor(fakes::MemFileSystem& files) : files_(files) {}
  std::int32_t Compress(const std::string& source, const std::string& target) override {
    const auto data = files_.GetFile(source);
    // A missing source gives 0 and leaves the target untouched; otherwise the result is the
    // compressed size in bytes.
    if (!data) return 0;
    files_.PutFile(target, Deflate(*data));
    return static_cast<std::int32_t>(files_.GetFile(target)->size());
  }

 private:
  fakes::MemFileSystem& files_;
};

// What the piece writer makes of a document: CR LF and lone LF become CR (no piece of these
// documents starts with an LF).
std::string Converted(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      // An LF is dropped when the character before it is a CR, because that CR was already copied.
      // So "a\r\nb\n" becomes "a\rb\r". A lone CR passes through unchanged.
      out += text[i];
    } else if (i == 0 || text[i - 1] != '\r') {
      out += '\r';
    }
  }
  return out;
}

struct Document {
  std::string title;
  std::string text;  // the document's bytes (ANSI where they are not ASCII)
};

// Runs the project's build over `documents` in list-file mode and copies its tables to `dir`.
void BuildInto(const std::string& dir, const std::vector<Document>& documents, bool compress,
               bool doc_set, platform::CodePage& code_page) {
  // The counter outlives a single build, so it is set back here; otherwise the ids in a later
  // build would depend on which builds ran before it in the same process.
  tables::PartsIdCounter() = 0;
  fakes::FakeServices fake;
  ZlibCompressor compressor(fake.files);
  platform::Services services{fake.files, code_page,     compressor,    fake.messages, fake.status,
                              fake.clock, fake.launcher, fake.registry, fake.settings};
  pipeline::AppState state;
  state.Mode = pipeline::RunMode::ListFile;
  state.Compress = compress;
  state.DocSetActive = doc_set;
  state.DocSetName = "묶음";
  state.DocSetId = "20000715142950999";
  // The three vectors are parallel: entry i of paths, titles and descriptions belongs to the same
  // document, so each pass must append to all of them.
  pipeline::DocumentBatch batch;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string path = "/docs/" + std::to_string(i) + ".txt";
    fake.files.PutFile(path, std::string_view(documents[i].text));
    batch.paths.push_back(path);
    batch.titles.push_back(documents[i].title);
    batch.descriptions.push_back("");
  }
  // A fatal assertion returns from this helper only, not from the calling test. The caller goes on
  // and then fails on the tables that were not copied.
  ASSERT_TRUE(pipeline::BuildDatabase(batch, state, services).ok());
  for (const char* name : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
    // DOCSET.CVD need not exist after a build without a set, so a table that is absent is skipped
    // and not treated as a failure here.
    if (auto bytes = fake.files.GetFile("/cwd/" + std::string(name))) {
      WriteFile(dir + "/" + name, *bytes);
    }
  }
}

// Lines of text without empty lines, so that no piece starts with an LF.
std::string Lines(std::size_t bytes, const std::string& end) {
  std::string text;
  // The size is checked before a line is added, so the result has at least the requested number of
  // bytes and ends with a whole line. The running number makes every line different, so lost or
  // swapped pieces change the text.
  for (int n = 0; text.size() < bytes; ++n) {
    text += "line " + std::to_string(n) + " of a long document" + end;
  }
  return text;
}

// Googletest makes a new fixture object for each test, so tables_ and out_ start empty every time.
// The code page is shared by SampleDocuments, the build and the commands, which lets ANSI text
// survive the round trip.
class CvdtoolTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::CodePage> code_page_ = fakes::MakeAnsiCodePage();
  TempDir tables_;
  TempDir out_;

  // Calls the command entry point in process and returns its exit code. The streams are new for
  // each call, so a string passed in again holds the last call's text and nothing older. A null
  // pointer discards that stream.
  int Run(const Strings& args, std::string* out_text = nullptr, std::string* err_text = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    const int rc = cvdtool::Run(args, out, err, *code_page_);
    if (out_text) *out_text = out.str();
    if (err_text) *err_text = err.str();
    return rc;
  }

  // Titles are UTF-8, while the Hangul text is converted to ANSI bytes, as a source file would
  // hold it. The four documents cover a tiny text, non-ASCII text, long text without a final
  // newline, and long text with CR LF line ends.
  std::vector<Document> SampleDocuments() const {
    return {
        {"Memo", "Hi\n"},
        {"봄날", code_page_->ToAnsi("봄날의 산책\r\n짧은 수필\r\n")},
        {"Long", Lines(25'000, "\n") + "no newline at the end"},
        {"Crlf", Lines(12'000, "\r\n")},
    };
  }
};

TEST_F(CvdtoolTest, BuiltTablesVerifyAndExtractBack) {
  // Compression and set membership are crossed, giving four builds, each with its own input and
  // output directories, so files of one pass cannot satisfy the checks of another.
  for (const bool compress : {false, true}) {
    for (const bool doc_set : {false, true}) {
      SCOPED_TRACE(std::string(compress ? "compressed" : "plain") + (doc_set ? ", set" : ""));
      TempDir dir;
      TempDir out;
      const auto documents = SampleDocuments();
      BuildInto(dir.path(), documents, compress, doc_set, *code_page_);

      std::string text;
      EXPECT_EQ(Run({"verify", dir.path()}, &text), kExitOk) << text;
      // The document-set record is not counted as a document: the number stays 4 with and without
      // a set.
      EXPECT_NE(text.find("ok: 4 documents"), std::string::npos) << text;

      for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD"}) {
        EXPECT_EQ(Run({"dump", dir / table}, &text), kExitOk);
      }
      // text still holds the last dump of the loop above, the one of DOCS.CVD, which carries the
      // titles. The order of the table names there therefore matters.
      EXPECT_NE(text.find("봄날"), std::string::npos) << text;  // decoded from CP949

      ASSERT_EQ(Run({"extract", dir.path(), out.path()}, &text), kExitOk) << text;
      for (const Document& doc : documents) {
        SCOPED_TRACE(doc.title);
        // Without options, extract writes the stored bytes: CR line ends and ANSI text. The
        // expected value therefore comes from Converted and not from the source text itself.
        EXPECT_EQ(AsString(ReadFile(out / doc.title)), Converted(doc.text));
      }
      TempDir lf;
      ASSERT_EQ(Run({"extract", "--lf", "--utf8", dir.path(), lf.path()}), kExitOk);
      EXPECT_EQ(AsString(ReadFile(lf / "봄날")), "봄날의 산책\n짧은 수필\n");
      // This document was made with LF alone, so turning CR back into LF restores it exactly. A CR
      // LF source could not come back this way, since the build has already dropped its LFs.
      EXPECT_EQ(AsString(ReadFile(lf / "Long")), documents[2].text);
      EXPECT_EQ(AsString(ReadFile(lf / "Memo")), "Hi\n");  // the closing zero byte is dropped
    }
  }
}

TEST(TextTest, PrintableEscapesEveryControlCharacter) {
  EXPECT_EQ(Printable("a\r\n\t\\b"), "a\\r\\n\\t\\\\b");
  // The explicit length 5 covers ESC, the three characters "[2J" and DEL.
  EXPECT_EQ(Printable(std::string("\x1B[2J\x7F", 5)), "\\x1B[2J\\x7F");
  // The literal is split because a hex escape takes as many hex digits as follow: "\x9B31m" would
  // be read as one oversized escape. C2 9B is the UTF-8 form of U+009B.
  EXPECT_EQ(Printable("\xC2\x9B"
                      "31m \xC2\x85"),
            "\\u009B31m \\u0085");                         // C1 controls
  EXPECT_EQ(Printable("\xC2\xA0 봄날"), "\xC2\xA0 봄날");  // no-break space and Hangul stay
}

TEST_F(CvdtoolTest, DumpShowsTheDocumentSetExample) {
  const Bytes bytes = tables_test::ReadTestData("docset_memo/expected/DOCSET.CVD");
  const auto text = DumpTable(bytes, "DOCSET.CVD", DumpFormat::kText, *code_page_);
  ASSERT_TRUE(text.ok()) << text.status().message();
  // The whole text is compared, so column widths and alignment are part of what is tested. Offset
  // 121 is where the first record starts, directly after the header of a table with four fields.
  EXPECT_EQ(*text,
            "DOCSET.CVD: table ORTM_DOCSET, 4 fields, 1 record, 191 bytes\n"
            "\n"
            "id  name       type\n"
            " 0  DOCSET_ID  TEXT\n"
            " 1  SEQUENCE   INT32\n"
            " 2  DOC_ID     TEXT\n"
            " 3  DOC_NAME   TEXT\n"
            "\n"
            "#  offset  DOCSET_ID          SEQUENCE  DOC_ID             DOC_NAME\n"
            "0     121  20000715142950999         0  20000715143005000  Memo\n");

  const auto json = DumpTable(bytes, "DOCSET.CVD", DumpFormat::kJson, *code_page_);
  ASSERT_TRUE(json.ok());
  const auto doc = nlohmann::json::parse(*json);
  EXPECT_EQ(doc["table"], "ORTM_DOCSET");
  EXPECT_EQ(doc["schema"][1]["type"], "INT32");
  EXPECT_EQ(doc["records"][0]["offset"], 121);
  EXPECT_EQ(doc["records"][0]["fields"]["DOC_NAME"], "Memo");
  // SEQUENCE is compared with a number: JSON output keeps integers as numbers and does not turn
  // them into strings.
  EXPECT_EQ(doc["records"][0]["fields"]["SEQUENCE"], 0);
}

TEST_F(CvdtoolTest, DumpShowsBinaryAsLengthAndPreview) {
  std::string text;
  const std::string path = tables_.path() + "/DOCPARTS.CVD";
  WriteFile(path, tables_test::ReadTestData("docparts_hi/expected/DOCPARTS.CVD"));
  ASSERT_EQ(Run({"dump", path}, &text), kExitOk);
  // The four bytes are H, i, CR and the closing zero byte. The preview shows the last two as
  // escapes, so the dump stays printable.
  EXPECT_NE(text.find("4 bytes \"Hi\\r\\0\""), std::string::npos) << text;
  ASSERT_EQ(Run({"dump", "--json", path}, &text), kExitOk);
  const auto doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["records"][0]["fields"]["PART_DATA"]["length"], 4);
}

TEST_F(CvdtoolTest, BadFilesAndArgumentsExitWithOne) {
  std::string err;
  const std::string garbage = tables_ / "GARBAGE.CVD";
  // The text is 18 bytes long, too short for the 20-byte table name that opens a table, so reading
  // already fails at offset 0.
  WriteFile(garbage, fakes::ToBytes("not a table at all"));
  EXPECT_EQ(Run({"dump", garbage}, nullptr, &err), kExitProblem);
  EXPECT_NE(err.find("offset 0: expected a 20-byte table name"), std::string::npos) << err;
  EXPECT_EQ(Run({"dump", tables_ / "MISSING.CVD"}, nullptr, &err), kExitProblem);
  EXPECT_EQ(Run({"dump", tables_.path()}, nullptr, &err), kExitProblem);  // a directory
  EXPECT_NE(err.find(tables_.path() + ": not a regular file"), std::string::npos) << err;
  // In order: no command, an unknown command, a missing file, an unknown option, a missing
  // directory, and extract without its output directory. All of them must print the usage text on
  // the error stream.
  for (const Strings& args : std::vector<Strings>{{},
                                                  {"frobnicate"},
                                                  {"dump"},
                                                  {"dump", "--xml", garbage},
                                                  {"verify"},
                                                  {"extract", tables_.path()}}) {
    EXPECT_EQ(Run(args, nullptr, &err), kExitProblem);
    EXPECT_NE(err.find("usage:"), std::string::npos);
  }
  // The string goes in as the second argument, so it captures standard output: verify is expected
  // to list its problems there, unlike dump, whose messages above are read from the error stream.
  // GARBAGE.CVD in the same directory is not one of the tables looked for.
  EXPECT_EQ(Run({"verify", tables_.path()}, &err), kExitProblem);  // no tables at all
  EXPECT_NE(err.find("DOCPARTS.CVD: missing"), std::string::npos) << err;
  std::string out;
  EXPECT_EQ(Run({"extract", tables_.path(), out_.path()}, &out), kExitProblem);
  EXPECT_EQ(out, "0 documents written to " + out_.path() + ", 2 problems\n");
}

// ---- verify: a small hand-made build, then one fault at a time

struct Part {
  // Runs on through the whole file, while part_id starts again at 0 for each document. In
  // GoodBuild the pairs are 7/0, 8/1 and 9/0.
  std::int32_t docparts_id;
  std::string doc_id;
  std::int32_t part_id;
  Bytes data;
};
// Also stands for the document-set record, which lives in the same table with status 5, no parts
// and size 0 and must come last.
struct Doc {
  std::string id, name;
  std::int32_t num_parts, status, size;
};
struct SetEntry {
  std::string set_id;
  std::int32_t sequence;
  std::string doc_id, name;
};

struct Build {
  std::vector<Part> parts;
  std::vector<Doc> docs;
  // No value means that DOCSET.CVD is not written at all. An empty vector is different: it would
  // give a table with no records.
  std::optional<std::vector<SetEntry>> docset;
  std::optional<std::int32_t> parts_count;  // the stored count, when it differs
};

constexpr char kSet[] = "20000715142950999";
constexpr char kDoc0[] = "20000715143005000";
constexpr char kDoc1[] = "20000715143005001";

// Two compressed documents in a set: the first of two pieces, the second of one.
Build GoodBuild() {
  // Documents have status 11 because they are compressed and belong to a set; the tests below use
  // 3 for compressed documents without a set and 9 for plain ones within a set. The size of a
  // document is the sum of its compressed pieces, not of its text. DOCPARTS_ID starts at 7 since
  // the ids must be consecutive but need not start at 0.
  Build b;
  const Bytes p0 = Deflate(fakes::ToBytes("first\rpiece\r"));
  const Bytes p1 = Deflate(fakes::ToBytes("second\r"));
  const Bytes p2 = Deflate(fakes::ToBytes(std::string("other\r") + '\0'));
  b.parts = {{7, kDoc0, 0, p0}, {8, kDoc0, 1, p1}, {9, kDoc1, 0, p2}};
  const auto s0 = static_cast<std::int32_t>(p0.size() + p1.size());
  const auto s1 = static_cast<std::int32_t>(p2.size());
  b.docs = {{kDoc0, "One", 2, 11, s0}, {kDoc1, "Two", 1, 11, s1}, {kSet, "Set", 0, 5, 0}};
  b.docset = std::vector<SetEntry>{{kSet, 0, kDoc0, "One"}, {kSet, 1, kDoc1, "Two"}};
  return b;
}

// Writes the tables just as the struct describes them, contradictions included. Only the record
// counts are derived, and the one of the parts table can be overridden.
void WriteBuild(const std::string& dir, const Build& b) {
  fakes::Utf8CodePage ascii;
  using namespace tables;
  Bytes parts;
  PutTableHeader(parts, kPartsTableName, kPartsSchema,
                 b.parts_count.value_or(static_cast<std::int32_t>(b.parts.size())), ascii);
  for (const Part& p : b.parts) {
    // A record opens with its number of fields, and each field carries its id. The byte must match
    // the number of Put calls that follow, or a reader loses its place. Ids need not be
    // consecutive: the piece data has id 30.
    PutU8(parts, 4);
    PutInt32Field(parts, 0, p.docparts_id);
    PutTextField(parts, 1, p.doc_id, ascii);
    PutInt32Field(parts, 2, p.part_id);
    PutBinaryField(parts, 30, p.data);
  }
  WriteFile(dir + "/DOCPARTS.CVD", parts);
  Bytes docs;
  PutTableHeader(docs, kDocumentsTableName, kDocumentsSchema,
                 static_cast<std::int32_t>(b.docs.size()), ascii);
  for (const Doc& d : b.docs) {
    PutU8(docs, 9);
    PutTextField(docs, 0, d.id, ascii);
    PutTextField(docs, 1, d.name, ascii);
    // Fields without a member in Doc get fixed values here, so the faults in the case table cannot
    // reach them.
    PutTextField(docs, 2, "<none>", ascii);
    PutInt32Field(docs, 3, d.num_parts);
    PutInt32Field(docs, 4, d.status);
    PutInt32Field(docs, 5, 0);
    PutInt32Field(docs, 6, 0);
    PutInt32Field(docs, 7, d.size);
    PutInt32Field(docs, 8, 0);
  }
  WriteFile(dir + "/DOCS.CVD", docs);
  if (!b.docset) return;
  Bytes set;
  PutTableHeader(set, kDocumentSetTableName, kDocumentSetSchema,
                 static_cast<std::int32_t>(b.docset->size()), ascii);
  for (const SetEntry& e : *b.docset) {
    PutU8(set, 4);
    PutTextField(set, 0, e.set_id, ascii);
    PutInt32Field(set, 1, e.sequence);
    PutTextField(set, 2, e.doc_id, ascii);
    PutTextField(set, 3, e.name, ascii);
  }
  WriteFile(dir + "/DOCSET.CVD", set);
}

struct VerifyCase {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing; they change the build
  // only through their argument.
  void (*fault)(Build&);
  const char* problem;  // a part of the expected problem line
};

// The expected text is one fragment, since a single fault can cause several problems. Erasing the
// second piece, for example, leaves the document with 1 of 2 pieces and also turns the ids 7, 8, 9
// into 7, 9.
const VerifyCase kVerifyCases[] = {
    {"a missing piece", [](Build& b) { b.parts.erase(b.parts.begin() + 1); },
     "NUM_PARTS 2, but 1 parts records carry DOC_ID \"20000715143005000\""},
    {"pieces out of order", [](Build& b) { std::swap(b.parts[0].part_id, b.parts[1].part_id); },
     "DOCPARTS.CVD record 0 (offset 121): PART_ID 1, expected 0"},
    {"a piece without a document", [](Build& b) { b.parts[2].doc_id = "20000715143005002"; },
     "DOC_ID \"20000715143005002\" names no document"},
    {"DOCPARTS_ID with a gap", [](Build& b) { b.parts[2].docparts_id = 11; },
     "DOCPARTS_ID 11, expected 9 (consecutive in file order)"},
    {"an impossible status", [](Build& b) { b.docs[1].status = 7; },
     "DOC_STATUS 7, expected 1, 3, 9 or 11"},
    {"mixed statuses", [](Build& b) { b.docs[1].status = 9; },
     "DOC_STATUS 9 differs from the first document's 11"},
    {"set record not last", [](Build& b) { std::swap(b.docs[1], b.docs[2]); },
     "the document-set record is not the last one"},
    {"two set records", [](Build& b) { b.docs.push_back(b.docs[2]); },
     "a second document-set record"},
    {"set record without DOCSET.CVD", [](Build& b) { b.docset.reset(); },
     "a document-set record, but no DOCSET.CVD"},
    {"DOCSET.CVD without a set record",
     [](Build& b) {
       // The set record is the last one, so pop_back removes exactly that. Status 3 then takes the
       // set mark off the documents, so the leftover DOCSET.CVD is what remains wrong.
       b.docs.pop_back();
       for (Doc& d : b.docs) d.status = 3;
     },
     "DOCSET.CVD is present, but DOCS.CVD has no document-set record"},
    {"set bit without a set",
     [](Build& b) {
       // Here both the record and the table go, but the documents keep status 11, so their set
       // mark is the contradiction left.
       b.docs.pop_back();
       b.docset.reset();
     },
     "DOC_STATUS 11 marks the documents as members of a set, but there is none"},
    {"compressed size that does not add up", [](Build& b) { b.docs[0].size += 1; },
     "but the compressed pieces hold"},
    {"plain size below the stored bytes",
     [](Build& b) {
       for (Part& p : b.parts) p.data = fakes::ToBytes("plain\r");
       // The set record must keep its 5; the documents change to 9, plain members of a set. With 6
       // bytes in every piece, size 12 fits the two pieces of the first document, and 5 is one too
       // small for the second.
       for (Doc& d : b.docs) d.status = d.status == 5 ? 5 : 9;
       b.docs[0].size = 12;
       b.docs[1].size = 5;
     },
     "DOC_SIZE 5, less than the 6 bytes its pieces hold"},
    {"a piece that does not inflate", [](Build& b) { b.parts[2].data[3] ^= 0xFF; },
     "PART_DATA does not inflate"},
    {"DOCSET_ID of another set", [](Build& b) { (*b.docset)[1].set_id = "20000715142950998"; },
     "DOCSET_ID \"20000715142950998\", expected the set record's DOC_ID"},
    {"SEQUENCE out of step", [](Build& b) { (*b.docset)[1].sequence = 2; },
     "SEQUENCE 2, expected 1"},
    {"DOC_NAME that differs", [](Build& b) { (*b.docset)[0].name = "Uno"; },
     "DOC_NAME \"Uno\", expected \"One\""},
    {"DOC_ID that differs",
     [](Build& b) { std::swap((*b.docset)[0].doc_id, (*b.docset)[1].doc_id); },
     "DOC_ID \"20000715143005001\", expected \"20000715143005000\""},
    {"a set member missing", [](Build& b) { b.docset->pop_back(); },
     "DOCSET.CVD: 1 records, but DOCS.CVD has 2 documents"},
    {"a parts count never patched", [](Build& b) { b.parts_count = 0; },
     "DOCPARTS.CVD: offset 117: record count 0, but 3 records follow"},
};

TEST(VerifyTest, AGoodBuildHasNoProblems) {
  TempDir dir;
  WriteBuild(dir.path(), GoodBuild());
  fakes::Utf8CodePage code_page;
  const VerifyReport report = VerifyDirectory(dir.path(), code_page);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(report.ok()) << report.problems.front();
  EXPECT_EQ(report.summary, "ok: 2 documents, 3 pieces, a document set");
}

TEST(VerifyTest, CatchesEachKindOfProblem) {
  fakes::Utf8CodePage code_page;
  for (const VerifyCase& c : kVerifyCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // A new build for each case keeps the faults from adding up.
    Build b = GoodBuild();
    c.fault(b);
    WriteBuild(dir.path(), b);
    const VerifyReport report = VerifyDirectory(dir.path(), code_page);
    ASSERT_FALSE(report.ok());
    std::string all;
    for (const std::string& p : report.problems) all += p + "\n";
    EXPECT_NE(all.find(c.problem), std::string::npos) << all;
  }
}

TEST(VerifyTest, BrokenFilesAreProblemsNotCrashes) {
  TempDir good;
  WriteBuild(good.path(), GoodBuild());
  fakes::Utf8CodePage code_page;
  for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD", "DOCSET.CVD"}) {
    const Bytes whole = ReadFile(good / table);
    // Lengths run 0, 7, 14 and so on, staying below the full size, so each file is really cut. The
    // step of 7 lands at varying places in headers, fields and data without trying every length.
    for (std::size_t n = 0; n < whole.size(); n += 7) {
      SCOPED_TRACE(std::string(table) + " cut at " + std::to_string(n));
      TempDir dir;
      WriteBuild(dir.path(), GoodBuild());
      WriteFile(dir / table, std::span(whole).first(n));
      const VerifyReport report = VerifyDirectory(dir.path(), code_page);
      ASSERT_FALSE(report.ok());
      // rfind with position 0 tests for a prefix: the first problem must name the shortened table
      // and an offset within it, not a consequence found later in another table.
      EXPECT_EQ(report.problems[0].rfind(std::string(table) + ": offset ", 0), 0u)
          << report.problems[0];
      if (std::string(table) == "DOCSET.CVD") continue;  // extract does not read it
      TempDir out;
      EXPECT_FALSE(ExtractDirectory(dir.path(), out.path(), {}, code_page).ok());
    }
  }
}

// ---- extract: file names

TEST(DumpTest, APartsTableWhoseCountWasNeverPatched) {
  // A build stopped at an unreadable document leaves the parts table's count at 0: still a table,
  // shown with its records; every other table must count its records.
  TempDir dir;
  Build b = GoodBuild();
  b.parts_count = 0;
  WriteBuild(dir.path(), b);
  fakes::Utf8CodePage code_page;
  const Bytes parts = ReadFile(dir / "DOCPARTS.CVD");
  const auto text = DumpTable(parts, "DOCPARTS.CVD", DumpFormat::kText, code_page);
  ASSERT_TRUE(text.ok()) << text.status().message();
  EXPECT_EQ(text->rfind("DOCPARTS.CVD: table ORTM_DOCPARTS, 4 fields, 3 records, " +
                            std::to_string(parts.size()) +
                            " bytes\n"
                            "stored record count 0: never patched, the build stopped at an "
                            "unreadable document\n\n",
                        0),
            0u)
      << *text;
  const auto json = DumpTable(parts, "DOCPARTS.CVD", DumpFormat::kJson, code_page);
  ASSERT_TRUE(json.ok());
  const auto doc = nlohmann::json::parse(*json);
  // The JSON keeps the stored count of 0 as it is, while the records array holds the 3 records
  // actually found.
  EXPECT_EQ(doc["record_count"], 0);
  EXPECT_EQ(doc["records"].size(), 3u);

  TempDir out;
  const ExtractReport report = ExtractDirectory(dir.path(), out.path(), {}, code_page);
  // A wrong count in the parts table does not stop extraction: both documents are written and the
  // mismatch is reported as one error.
  EXPECT_EQ(report.written.size(), 2u);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0], "DOCPARTS.CVD: offset 117: record count 0, but 3 records follow");

  for (const char* table : {"DOCS.CVD", "DOCSET.CVD"}) {
    SCOPED_TRACE(table);
    Bytes bytes = ReadFile(dir / table);
    // The place of the record count depends on the number of schema fields, so the intact table is
    // parsed first. The patch then overwrites the count in place and the file keeps its length.
    const auto fields = tables::ParseTable(bytes)->schema.size();
    tables::PatchU32(bytes, tables::RecordCountOffset(fields), 0);
    const auto broken = DumpTable(bytes, table, DumpFormat::kText, code_page);
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.status().message().find(": expected a record count of"), std::string::npos)
        << broken.status().message();
  }
}

TEST(ExtractTest, SafeFileNames) {
  const struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"Memo", "Memo"},
      {"../x", "___x"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"", "untitled"},
      {".", "_"},
      {"..", "__"},
      {".hidden", "_hidden"},
      {"tab\there", "tab_here"},
      {"제목.txt", "제목.txt"},
      {"a..b", "a..b"},
  };
  // Separators, control characters and leading dots become underscores one for one, so "../x"
  // gives three of them, while dots further inside a name stay.
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.title), c.name) << c.title;
  std::string hangul;
  for (int i = 0; i < 100; ++i) hangul += "가";            // 3 bytes each in UTF-8
  // 66 characters make 198 bytes; a 67th would reach 201. Cutting at exactly 200 would split a
  // character and leave invalid UTF-8.
  EXPECT_EQ(SafeFileName(hangul), hangul.substr(0, 198));  // cut at a character boundary
}

TEST(ExtractTest, HostileTitlesStayInsideTheOutputDirectory) {
  TempDir dir;
  TempDir outside;
  Build b = GoodBuild();
  // Table, set record and status are changed together, so the build is consistent again as one
  // without a set, and the titles are what is left to test.
  b.docset.reset();
  b.docs.pop_back();
  for (Doc& d : b.docs) d.status = 3;
  b.docs[0].name = "../escaped";
  b.docs[1].name = "../escaped";
  // More documents with hostile titles, one piece each.
  const char* titles[] = {"a/b", "", "..", "Memo", "Memo", "victim"};
  for (std::size_t i = 0; i < std::size(titles); ++i) {
    // A single digit completes the id to the same 17 characters as the other ids, which holds for
    // up to ten titles.
    const std::string id = "2000071514300510" + std::to_string(i);
    const Bytes piece = Deflate(fakes::ToBytes("text " + std::to_string(i) + "\r"));
    b.parts.push_back({static_cast<std::int32_t>(10 + i), id, 0, piece});
    b.docs.push_back({id, titles[i], 1, 3, static_cast<std::int32_t>(piece.size())});
  }
  WriteBuild(dir.path(), b);

  // The output directory sits one level below a directory the test owns, so a title like
  // "../escaped" that got through would appear beside it and be caught by the listing further
  // down.
  const std::string out = outside / "out";
  fs::create_directory(out);
  const std::string target = outside / "target";
  WriteFile(target, fakes::ToBytes("keep me"));
  fs::create_symlink(target, out + "/victim");  // planted: must not be followed

  fakes::Utf8CodePage code_page;
  const ExtractReport report = ExtractDirectory(dir.path(), out, {}, code_page);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("victim: already exists, not replaced"), std::string::npos)
      << report.errors[0];
  EXPECT_EQ(AsString(ReadFile(target)), "keep me");

  Strings names;
  for (const auto& entry : fs::directory_iterator(out))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before the comparison. Seven
  // documents were written, and the eighth name is the planted link.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"Memo", "Memo (2)", "__", "___escaped", "___escaped (2)", "a_b",
                            "untitled", "victim"}));
  Strings beside;
  for (const auto& entry : fs::directory_iterator(outside.path())) {
    beside.push_back(entry.path().filename().string());
  }
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (Strings{"out", "target"}));
  // The two pieces of the first document are joined in PART_ID order with nothing between them.
  // The next line shows that the closing zero byte of the other document is not written.
  EXPECT_EQ(AsString(ReadFile(out + "/___escaped")), "first\rpiece\rsecond\r");
  EXPECT_EQ(AsString(ReadFile(out + "/___escaped (2)")), "other\r");
}

}  // namespace
}  // namespace cvdtool
