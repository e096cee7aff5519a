/*
 * Checks the reading of list files from bytes to records, with texts served from memory in reads
 * of a chosen size. LineReader cuts the bytes into lines; ReadListLines takes lines from it until
 * the list ends or a limit is met, and decodes them as UTF-8 or, failing that, in the ANSI code
 * page. ParseRecords then turns the decoded lines into document sets and entries. SplitLines,
 * which works on a whole text at once, gives the same lines as the reader and serves as the
 * yardstick for it.
 */
#include "app/list_file_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tests/support/fakes.h"

namespace app::list_file {
namespace {

using Kind = Record::Kind;
using Lines = std::vector<std::string>;

// Reads from `text`, at most `read_size` bytes at a time, counting the reads.
ReadFunction Source(std::string text, std::size_t read_size, std::size_t* reads) {
  // The closure owns the text and its position, so successive calls continue where the last one
  // stopped; that is why it is mutable. The counter is borrowed: it must outlive the reader, and
  // null means that nobody counts.
  return [text = std::move(text), read_size, reads,
          pos = std::size_t{0}](std::span<std::uint8_t> buffer) mutable {
    if (reads != nullptr) ++*reads;
    // The position never passes the end of the text, so the subtraction cannot wrap. At the end
    // the result is 0 bytes, which the reader takes as the end of the file.
    const std::size_t n = std::min({read_size, buffer.size(), text.size() - pos});
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(pos), n, buffer.begin());
    pos += n;
    return base::Result<std::size_t>(n);
  };
}

// Collects lines until the reader reports anything but a line. A line over the limit therefore
// ends the result just as the end of the text does, and a caller sees it as missing lines. Source
// never fails, so the results can be dereferenced unchecked.
Lines ReadAllLines(const std::string& text, std::size_t read_size) {
  LineReader reader(Source(text, read_size, nullptr));
  Lines lines;
  std::string line;
  while (*reader.Next(line) == LineReader::Got::kLine) lines.push_back(line);
  return lines;
}

// CR LF counts as one line end, and a CR or LF on its own as one too: in "a\r\r\nb" the first CR
// ends "a" and the CR LF after it ends an empty line. A line end at the very end of the text opens
// no further line, so "\r\n" is one empty line and an empty text is none.
TEST(ListFileLines, CrLfLoneCrAndLoneLfEachEndALine) {
  struct Case {
    std::string name;
    std::string text;
    Lines expected;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"lone LF", "a\nb\r\nc", {"a", "b", "c"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"LF LF", "a\n\nb\n", {"a", "", "b"}},
      {"last line without a line end", "a\r\nb", {"a", "b"}},
      {"empty lines", "a\r\n\r\n\rb", {"a", "", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"empty file", "", {}},
      {"only a line end", "\r\n", {""}},
      {"only LF", "\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitLines(c.text), c.expected);
    // The reader cuts the same lines whatever the size of its reads, a line end split between two
    // reads included.
    for (std::size_t read_size : {std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
      SCOPED_TRACE(read_size);
      EXPECT_EQ(ReadAllLines(c.text, read_size), c.expected);
    }
  }
}

TEST(ListFileLines, ALineOverTheLimitStopsTheReader) {
  // Exactly kMaxLineBytes bytes are still accepted, line end not counted; the tests below add one
  // more byte to cross the limit.
  const std::string longest(kMaxLineBytes, 'x');
  EXPECT_EQ(ReadAllLines("a\r\n" + longest + "\r\nb", 4096), (Lines{"a", longest, "b"}));

  // A byte-order mark before the first line is not one of its bytes, nor is it on a later line.
  const std::string bom = "\xEF\xBB\xBF";
  for (std::size_t read_size : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
    SCOPED_TRACE(read_size);
    // The mark is left out of the count but not out of the line, so a first line can come back
    // three bytes longer than the limit.
    EXPECT_EQ(ReadAllLines(bom + longest + "\nb", read_size), (Lines{bom + longest, "b"}));
    LineReader over(Source(bom + longest + "y\nb", read_size, nullptr));
    std::string got;
    EXPECT_EQ(*over.Next(got), LineReader::Got::kTooLong);
    // On the second line the three bytes of the mark do count, and they push a line of the longest
    // permitted length over the limit.
    LineReader later(Source("a\n" + bom + longest + "\nb", read_size, nullptr));
    ASSERT_EQ(*later.Next(got), LineReader::Got::kLine);
    EXPECT_EQ(*later.Next(got), LineReader::Got::kTooLong);
  }

  std::size_t reads = 0;
  const std::string text = "a\n" + longest + "y\nb\n";
  LineReader reader(Source(text, 4096, &reads));
  std::string line;
  ASSERT_EQ(*reader.Next(line), LineReader::Got::kLine);
  EXPECT_EQ(*reader.Next(line), LineReader::Got::kTooLong);
  // Line numbers start at 1, and after a refusal the number is that of the refused line.
  EXPECT_EQ(reader.line_number(), 2u);
  EXPECT_LE(reads, kMaxLineBytes / 4096 + 2);  // the long line is not read to its end
}

TEST(ListFileLines, AFailedReadIsItsStatus) {
  LineReader reader([](std::span<std::uint8_t>) -> base::Result<std::size_t> {
    return base::Status::IoError(base::IoStep::kRead, "list.lst", "Input/output error");
  });
  std::string line;
  const base::Result<LineReader::Got> got = reader.Next(line);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.status().message(), "파일을 읽을 수 없습니다: list.lst (Input/output error)");
}

TEST(ListFileLines, ReadingStopsWhereTheListEnds) {
  const std::unique_ptr<platform::CodePage> cp949 = test_support::MakeAnsiCodePage();
  // Reading on into these bytes would show in the results: they are invalid UTF-8, they hold no
  // line end, and at 64 bytes a read they would take more than 3000 reads.
  const std::string after(200'000, '\xFF');  // neither lines nor UTF-8
  struct Case {
    std::string name;
    std::string text;
    Lines lines;
  };
  // An empty line ends the list only where a title or a set line could stand. In the first row the
  // empty line after a.txt is a description, as is the one after b; the next one stands at a
  // title's place and ends the list. That ending line is itself kept as the last of the lines.
  const Case cases[] = {
      {"an empty line where a record begins",
       "#S\r\n#D\r\nA\r\na.txt\r\n\r\nB\r\nb\r\n\r\n\r\n" + after,
       {"#S", "#D", "A", "a.txt", "", "B", "b", "", ""}},
      {"an empty first line", "\r\n" + after, {""}},
      {"empty path and description lines do not end it", "A\n\n\n\n" + after, {"A", "", "", ""}},
      {"the second set line may be empty", "#S\n\n\n" + after, {"#S", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t reads = 0;
    // The first read of 64 bytes already reaches past the list, which is 30 bytes long in the
    // first row. UTF-8 validity must thus be judged by the lines taken and not by the bytes read.
    LineReader reader(Source(c.text, 64, &reads));
    const base::Result<ListLines> list = ReadListLines(reader, *cp949, 100);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->lines, c.lines);
    EXPECT_TRUE(list->utf8);  // the bytes after the list are never judged
    EXPECT_EQ(list->too_long_line, 0u);
    EXPECT_LT(reads, 10u);
  }
}

TEST(ListFileLines, OneInvalidByteDecodesEveryLineInTheCodePage) {
  const std::unique_ptr<platform::CodePage> cp949 = test_support::MakeAnsiCodePage();
  // "문서" in UTF-8 on line 1, then a CP949 "문서" on line 3.
  LineReader reader(Source("\xEF\xBB\xBF\xEB\xAC\xB8\r\nok\r\nab\xB9\xAE\r\n", 5, nullptr));
  const base::Result<ListLines> list = ReadListLines(reader, *cp949, 100);
  ASSERT_TRUE(list.ok());
  EXPECT_FALSE(list->utf8);
  EXPECT_EQ(list->invalid_line, 3u);
  EXPECT_EQ(list->invalid_byte, 3u);
  ASSERT_EQ(list->lines.size(), 3u);
  EXPECT_EQ(list->lines[0], cp949->FromAnsi("\xEB\xAC\xB8"));  // the BOM dropped, then CP949
  EXPECT_EQ(list->lines[2], "ab문");
}

TEST(ListFileLines, StopsAtATooLongLineOrAfterTheEntryLimit) {
  const std::unique_ptr<platform::CodePage> cp949 = test_support::MakeAnsiCodePage();
  {
    // The description is one byte too long. This is not a failed status: the result is ok, holds
    // the lines before the long one and gives its number, so the caller has to look at
    // too_long_line.
    LineReader reader(Source("A\na\n" + std::string(kMaxLineBytes + 1, 'd') + "\n", 4096, nullptr));
    const base::Result<ListLines> list = ReadListLines(reader, *cp949, 100);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->lines, (Lines{"A", "a"}));
    EXPECT_EQ(list->too_long_line, 3u);
  }
  std::string entries;
  for (int i = 0; i < 5; ++i) entries += "T\na\nd\n";
  LineReader reader(Source(entries, 4096, nullptr));
  // With a limit of 2, three entries of three lines each are read, and the last two of the five
  // are left alone.
  const base::Result<ListLines> list = ReadListLines(reader, *cp949, 2);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->lines.size(), 9u);  // the entry after the limit, so that it can be refused
}

// Of many set pairs only the ones that decide the set are kept, and the records are those of all
// the lines but for the sets that a later one replaces.
TEST(ListFileLines, KeepsOnlyTheSetPairsThatDecide) {
  const std::unique_ptr<platform::CodePage> cp949 = test_support::MakeAnsiCodePage();
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "#S" + std::to_string(i) + "\n#D\n";
  struct Case {
    std::string name;
    std::string text;
    Lines lines;
  };
  // A surviving pair keeps its place among the entries, so in the first row #S999 comes after the
  // entry A, where its second occurrence stood. In the second row the pair with the empty name is
  // bad and stops ParseRecords; the pairs behind it are dropped, while the entry lines there are
  // still kept.
  const Case cases[] = {
      {"the last of many",
       many + "A\na.txt\nd\n" + many + "B\nb.txt\n\n",
       {"A", "a.txt", "d", "#S999", "#D", "B", "b.txt", ""}},
      {"a bad pair ends the list",
       many + "#\n#D\n" + many + "A\na.txt\nd\n",
       {"#S999", "#D", "#", "#D", "A", "a.txt", "d"}},
      {"a pair without its description", many + "#T", {"#S999", "#D", "#T"}},
      // "\xEA\xB0\x80" is one character in UTF-8, which the description line loses, so the pair
      // ends a list in UTF-8; in CP949 it is two, and the pair is good. Each reading keeps what
      // decides it until the end shows which one holds.
      {"a pair bad in UTF-8 only",
       "#S\n#x\n#T\n\xEA\xB0\x80\n#U\n#y\n",
       {"#S", "#x", "#T", "\xEA\xB0\x80", "#U", "#y"}},
      {"the same in a CP949 list",
       "#S\n#x\n#T\n\xEA\xB0\x80\n#U\n#y\nA\n\xB9\xAE\nd\n",
       {"#S", "#x", "#T", "\xEA\xB0\x80", "#U", "#y", "A", "\xB9\xAE", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineReader reader(Source(c.text, 4096, nullptr));
    // The limit lies above the roughly 2000 pairs of the longest rows, so that dropping pairs is
    // tested apart from refusing too many.
    const base::Result<ListLines> list = ReadListLines(reader, *cp949, 5000);
    ASSERT_TRUE(list.ok());
    Lines expected = c.lines;
    Lines all_lines = SplitLines(c.text);
    // The rows are written as raw bytes. Once the list is read in the code page, both the expected
    // lines and the full set of lines need the same decoding before they can be compared.
    if (!list->utf8) {
      for (Lines* lines : {&expected, &all_lines}) {
        for (std::string& line : *lines) line = cp949->FromAnsi(line);
      }
    }
    EXPECT_EQ(list->lines, expected);
    EXPECT_FALSE(list->too_many_set_pairs);
    bool kept_ran_out = false;
    bool all_ran_out = false;
    std::vector<Record> kept = ParseRecords(list->lines, &kept_ran_out);
    std::vector<Record> all = ParseRecords(all_lines, &all_ran_out);
    // A set that a later set replaces does not count.
    for (std::vector<Record>* records : {&kept, &all}) {
      // Going backwards lets an element be erased without moving those still to be visited, and
      // the test before the decrement keeps the unsigned index from wrapping, also for no records.
      // A bad set replaces the earlier ones but is itself never erased, since it decides how the
      // list ends.
      for (std::size_t i = records->size(); i-- > 0;) {
        const bool replaced =
            std::any_of(records->begin() + static_cast<std::ptrdiff_t>(i) + 1, records->end(),
                        [](const Record& r) {
                          return r.kind == Kind::kDocumentSet || r.kind == Kind::kBadDocumentSet;
                        });
        if ((*records)[i].kind == Kind::kDocumentSet && replaced) {
          records->erase(records->begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
    EXPECT_EQ(kept, all);
    EXPECT_EQ(kept_ran_out, all_ran_out);
  }
  // Set pairs count toward the entry limit, as entries do.
  LineReader reader(Source(many, 4096, nullptr));
  const base::Result<ListLines> list = ReadListLines(reader, *cp949, 10);
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->too_many_set_pairs);
  // Reading stops at the eleventh pair, the first over the limit. Numbering starts at #S0, so that
  // pair is #S10, and the ten before it have been replaced.
  EXPECT_EQ(list->lines, (Lines{"#S10", "#D"}));
}

TEST(ListFileLines, TrimsTheSpaceCharacterOnly) {
  // Trimming stops at the first character that is not a space, so a tab shields what lies inside
  // it: "\ta\t " loses just the blank after the last tab.
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces("\ta\t "), "\ta\t");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces(""), "");
}

TEST(ListFileDecoding, ReadsUtf8WithoutItsBomElseTheAnsiCodePage) {
  const std::unique_ptr<platform::CodePage> cp949 = test_support::MakeAnsiCodePage();
  // "문서" in UTF-8, with and without a byte-order mark.
  EXPECT_EQ(DecodeText("\xEB\xAC\xB8\xEC\x84\x9C\r\n", *cp949), "문서\r\n");
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xEB\xAC\xB8\xEC\x84\x9C", *cp949), "문서");
  // "문서" in CP949 is not valid UTF-8.
  EXPECT_EQ(DecodeText("\xB9\xAE\xBC\xAD\r\n", *cp949), "문서\r\n");
  // A BOM followed by invalid UTF-8 is not taken for UTF-8, and is dropped all the same.
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF\xB9\xAE", *cp949), "문");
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
  // The offset counts from 0 and names the lead byte of the broken sequence: two letters, three
  // bytes of a whole character and "c" come first, which makes 6. The literal is split because "c"
  // and "d" are hex digits and would otherwise be read as part of the escapes before them.
  EXPECT_EQ(FirstInvalidUtf8("ab\xEB\xAC\xB8"
                             "c\xEB\xAC"
                             "d"),
            6u);
  EXPECT_EQ(FirstInvalidUtf8("\xEB\xAC\xB8"), std::string_view::npos);
}

// Records are compared whole, so texts that do not belong to a kind have to be empty here, as the
// helpers below make them.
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
// The arguments follow the order of the lines in a list file, title, path, description, which
// differs from the order that Make takes.
Record Entry(std::string title, std::string path, std::string desc) {
  return Make(Kind::kEntry, "", std::move(desc), std::move(title), std::move(path));
}
Record CutShort(std::string title, std::string path) {
  return Make(Kind::kCutShortEntry, "", "", std::move(title), std::move(path));
}
// A bad pair is reported without its texts, whichever of its two lines was at fault.
const Record kBad = Make(Kind::kBadDocumentSet, "", "", "", "");

TEST(ListFileRecords, ReadsSetsAndEntriesUpToTheEndOfTheList) {
  struct Case {
    std::string name;
    Lines lines;
    std::vector<Record> expected;
  };
  // A set needs text left in both lines after the first character is removed and spaces are
  // trimmed. "설" is three bytes but one character, so nothing remains and the pair is bad. An
  // entry that has its path but no description line is reported as cut short, while a title with
  // nothing after it yields no record.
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

TEST(ListFileRecords, TellsWhetherTheLinesRanOutBeforeTheList) {
  // The flag is true when more lines could still have changed the outcome. "#N" alone is a bad set
  // that waits for its second line, so the lines ran out; "#N" with "#" is complete and bad, which
  // ends the list whatever follows.
  const struct {
    const char* name;
    Lines lines;
    bool ran_out;
  } cases[] = {
      {"an empty line ends the list", {"A", "a", "d", ""}, false},
      {"a set name of spaces", {"#  ", "#D", "A"}, false},
      {"a set description of one character", {"#N", "#", "A"}, false},
      {"complete entries, no empty line", {"A", "a", "d"}, true},
      {"a set line is the last line", {"#N"}, true},
      {"a cut-short entry", {"A", "a"}, true},
      {"a title without its path", {"A"}, true},
      {"no lines", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from the opposite value makes a row fail if ParseRecords leaves the flag unwritten.
    bool ran_out = !c.ran_out;
    (void)ParseRecords(c.lines, &ran_out);
    EXPECT_EQ(ran_out, c.ran_out);
  }
}

}  // namespace
}  // namespace app::list_file
