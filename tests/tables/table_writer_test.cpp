/*
 * Pins the bytes that the table writers produce, from single integers through names and fields up
 * to a whole table header, by comparing them with hex written out by hand. Field texts pass
 * through a code page while table and field names do not, and a code page of two bytes per
 * character is used to tell the two apart. The last test makes a file write fail and checks that
 * nothing is left behind.
 */
#include "tables/table_writer.h"

#include <gtest/gtest.h>

#include <array>

#include "tables/documents_table.h"
#include "tests/support/fakes.h"
#include "tests/support/fault_injection.h"
#include "tests/support/matchers.h"

namespace tables {
namespace {

using base::StatusCode;
using test_support::BytesEqual;
using test_support::Hex;
using test_support::IsOk;
using test_support::StatusIs;

TEST(CodingTest, PutU32IsLittleEndian) {
  Bytes out;
  PutU32(out, 0x04030201);
  // -2 is 0xFFFFFFFE in two's complement, so its lowest byte FE comes first.
  PutI32(out, -2);
  EXPECT_TRUE(BytesEqual(Hex("01 02 03 04 FE FF FF FF"), out));
}

TEST(FixedNameTest, CutsOrZeroFills) {
  struct Case {
    const char* name;
    std::size_t width;
    const char* text;
    const char* expected;
  } cases[] = {
      {"table name", 20, "ORTM_DOCPARTS",
       "4F 52 54 4D 5F 44 4F 43 50 41 52 54 53 00 00 00 00 00 00 00"},
      {"field name", 21, "PART_DATA",
       "50 41 52 54 5F 44 41 54 41 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"empty text", 4, "", "00 00 00 00"},
      {"exactly the width, no terminator", 3, "ABC", "41 42 43"},
      {"longer than the width", 3, "ABCDE", "41 42 43"},
      {"blanks are kept, never added", 4, " A", "20 41 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The field starts as 0xEE in every byte, so a byte that FixedName failed to write would show
    // up instead of passing for zero fill.
    Bytes field(c.width, 0xEE);
    FixedName(field, c.text);
    EXPECT_TRUE(BytesEqual(Hex(c.expected), field));
  }
}

TEST(FieldTest, EncodesEachType) {
  const auto cp949_page = test_support::MakeCp949CodePage();
  const platform::CodePage& cp949 = *cp949_page;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* expected;
  };
  // The text arrives as UTF-8 and is stored in CP949, and the length counts the stored bytes plus
  // the NUL. Two Hangul syllables are six bytes in UTF-8 but four in CP949, which gives L = 5.
  auto text = [&](std::uint8_t id, std::string_view t) {
    Bytes out;
    PutTextField(out, id, t, cp949);
    return out;
  };
  Bytes int_field;
  // 5000 is 0x1388, stored low byte first as 88 13 00 00 after the length 4.
  PutInt32Field(int_field, 7, 5000);
  Bytes binary_field;
  PutBinaryField(binary_field, 30, Hex("48 69 0D 00"));
  const Case cases[] = {
      {"int32", int_field, "07 01 04 00 00 00 88 13 00 00"},
      {"empty text is one NUL", text(2, ""), "02 02 01 00 00 00 00"},
      {"two Hangul syllables take L = 5", text(1, "제목"), "01 02 05 00 00 00 C1 A6 B8 F1 00"},
      {"no description", text(2, "<없음>"), "02 02 07 00 00 00 3C BE F8 C0 BD 3E 00"},
      {"binary keeps its zero and adds one", binary_field, "1E 03 05 00 00 00 48 69 0D 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(BytesEqual(Hex(c.expected), c.bytes));
  }
}

// A code page that writes two bytes per character, as UTF-16 would.
class WideCodePage : public platform::CodePage {
 public:
  // Each input byte is followed by a zero, so a name sent through this page by mistake would come
  // out as "O", 0, "R", 0 and differ from the plain header.
  std::string ToAnsi(std::string_view utf8) const override {
    std::string out;
    for (char c : utf8) out += {c, '\0'};
    return out;
  }
  std::string FromAnsi(std::string_view ansi) const override { return std::string(ansi); }
};

TEST(PutTableHeaderTest, NamesAreTheirBytesWhateverTheCodePage) {
  static constexpr FieldDescriptor kSchema[] = {{0, "DOC_ID", FieldType::kText}};
  Bytes raw;
  PutTableHeader(raw, "ORTM_DOCS", kSchema, 3);
  // The header is 52 bytes: 20 of name, 4 of field count, one descriptor of 23, the end mark FF
  // and 4 of record count.
  EXPECT_TRUE(BytesEqual(Hex("4F 52 54 4D 5F 44 4F 43 53 00 00 00 00 00 00 00 00 00 00 00"
                             "01 00 00 00"
                             "00 44 4F 43 5F 49 44 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02"
                             "FF 03 00 00 00"),
                         raw));

  // A table whose texts go through a code page of two bytes a character still names itself and
  // its fields in their own bytes.
  const Bytes docs = EncodeDocumentsTable(std::vector<DocumentRecord>{{"id", "T", "D", 1, 1}},
                                          false, {}, WideCodePage());
  Bytes header;
  PutTableHeader(header, kDocumentsTableName, kDocumentsSchema, 1);
  // Taking the first header.size() bytes of a shorter span is undefined, so the size is settled
  // before the comparison.
  ASSERT_GE(docs.size(), header.size());
  EXPECT_TRUE(BytesEqual(header, std::span(docs).first(header.size())));
}

TEST(WriteWholeFileTest, FailedWriteLeavesNoFile) {
  test_support::MemFileSystem files;
  test_support::FaultyFileSystem faulty_files(files);
  faulty_files.FailWritesAfter(100);
  const base::Status s = WriteWholeFile(faulty_files, "/cwd/DOCS.CVD", Bytes(345, 1));
  EXPECT_THAT(s, StatusIs(StatusCode::kIoError));
  // Looks in the underlying file system rather than the faulty wrapper, since the error status
  // alone would not show a partly written file left there.
  EXPECT_FALSE(files.HasFile("/cwd/DOCS.CVD"));
}

}  // namespace
}  // namespace tables
