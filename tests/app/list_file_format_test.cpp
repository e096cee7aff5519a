#include "app/list_file_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace app::list_file {
namespace {

using Kind = Record::Kind;
using Lines = std::vector<std::string>;

TEST(ListFileLines, CrLfAndLoneCrEndALineButLoneLfDoesNot) {
  struct Case {
    std::string name;
    std::string text;
    Lines expected;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"lone LF stays in the line", "a\nb\r\nc", {"a\nb", "c"}},
      {"LF CR", "a\n\rb", {"a\n", "b"}},
      {"last line without a line end", "a\r\nb", {"a", "b"}},
      {"empty lines", "a\r\n\r\n\rb", {"a", "", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"empty file", "", {}},
      {"only a line end", "\r\n", {""}},
      {"only LF", "\n", {"\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitLines(c.text), c.expected);
  }
}

TEST(ListFileLines, TrimsTheSpaceCharacterOnly) {
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("\ta\t "), "\ta\t");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces(""), "");
}

TEST(ListFileDecoding, ReadsUtf8WithoutItsBomElseTheAnsiCodePage) {
  const std::unique_ptr<platform::CodePage> cp949 = fakes::MakeAnsiCodePage();
  // "문서" in UTF-8, with and without a byte-order mark.
  EXPECT_EQ(DecodeText("\xEB\xAC\xB8\xEC\x84\x9C\r\n", *cp949), "문서\r\n");
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xEB\xAC\xB8\xEC\x84\x9C", *cp949), "문서");
  // "문서" in CP949 is not valid UTF-8.
  EXPECT_EQ(DecodeText("\xB9\xAE\xBC\xAD\r\n", *cp949), "문서\r\n");
  // A BOM followed by invalid UTF-8 is not taken for UTF-8.
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xB9\xAE", *cp949).find("\xEF\xBB\xBF"), std::string::npos);
}

TEST(ListFileDecoding, RejectsMalformedUtf8) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain \x7F"));
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));   // U+10FFFF
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(IsValidUtf8("\xE0\x80\xAF"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_FALSE(IsValidUtf8("\xEB\xAC"));          // cut short
  EXPECT_FALSE(IsValidUtf8("\x80"));
}

Record Make(Kind kind, std::string name, std::string desc, std::string title, std::string path) {
  Record record;
  record.kind = kind;
  record.name = std::move(name);
  record.description = std::move(desc);
  record.title = std::move(title);
  record.path = std::move(path);
  return record;
}
Record Set(std::string name, std::string desc) {
  return Make(Kind::kDocumentSet, std::move(name), std::move(desc), "", "");
}
Record Entry(std::string title, std::string path, std::string desc) {
  return Make(Kind::kEntry, "", std::move(desc), std::move(title), std::move(path));
}
Record CutShort(std::string title, std::string path) {
  return Make(Kind::kCutShortEntry, "", "", std::move(title), std::move(path));
}
const Record kBad = Make(Kind::kBadDocumentSet, "", "", "", "");

TEST(ListFileRecords, ReadsSetsAndEntriesUpToTheEndOfTheList) {
  struct Case {
    std::string name;
    Lines lines;
    std::vector<Record> expected;
  };
  const Case cases[] = {
      {"the example file",
       {"#Manuals", "#Three product manuals", "Getting started", "C:\\Docs\\start.txt",
        "First steps", "Reference", "C:\\Docs\\reference.txt", "", "", "Appendix"},
       {Set("Manuals", "Three product manuals"),
        Entry("Getting started", "C:\\Docs\\start.txt", "First steps"),
        Entry("Reference", "C:\\Docs\\reference.txt", "")}},
      {"entries only", {"A", "a.txt", "d"}, {Entry("A", "a.txt", "d")}},
      {"set name and description trimmed of spaces only",
       {"#  Name\t ", "#  Desc  "},
       {Set("Name\t", "Desc")}},
      {"description line loses its first character whatever it is",
       {"#Name", "xNotes"},
       {Set("Name", "Notes")}},
      {"a first character of several bytes goes whole",
       {"#Name", "설Notes"},
       {Set("Name", "Notes")}},
      {"description line of one Hangul character", {"#Name", "설"}, {kBad}},
      {"two pairs: both read, in order",
       {"#One", "#First", "A", "a.txt", "d", "#Two", "#Second"},
       {Set("One", "First"), Entry("A", "a.txt", "d"), Set("Two", "Second")}},
      {"set name of spaces only", {"#   ", "#Desc"}, {kBad}},
      {"empty set name", {"#", "#Desc"}, {kBad}},
      {"set line is the last line", {"A", "a.txt", "d", "#Name"}, {Entry("A", "a.txt", "d"), kBad}},
      {"set description of one character", {"#Name", "#"}, {kBad}},
      {"set description empty line", {"#Name", ""}, {kBad}},
      {"set description of spaces", {"#Name", "#   "}, {kBad}},
      {"title of spaces opens an entry", {"  ", "a.txt", "d"}, {Entry("  ", "a.txt", "d")}},
      {"description beginning with #", {"A", "a.txt", "#d"}, {Entry("A", "a.txt", "#d")}},
      {"path and description lines are never the end of the list",
       {"A", "", "", "B", "b.txt", "e"},
       {Entry("A", "", ""), Entry("B", "b.txt", "e")}},
      {"empty line in the middle ends the list",
       {"A", "a.txt", "d", "", "B", "missing.txt", "e", "#", "#"},
       {Entry("A", "a.txt", "d")}},
      {"first line empty", {"", "A", "a.txt", "d"}, {}},
      {"last entry without its description line",
       {"A", "a.txt", "d", "B", "b.txt"},
       {Entry("A", "a.txt", "d"), CutShort("B", "b.txt")}},
      {"last entry without its path line", {"A", "a.txt", "d", "B"}, {Entry("A", "a.txt", "d")}},
      {"no lines", {}, {}},
      {"set lines only", {"#Name", "#Desc"}, {Set("Name", "Desc")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseRecords(c.lines), c.expected);
  }
}

}  // namespace
}  // namespace app::list_file
