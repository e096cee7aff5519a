// The ListFile run: its entries and document set, the problems that stop it before anything is
// touched, and the list file in the ANSI code page.

#include "app/list_file_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/list_file_format.h"
#include "tests/app/start_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/matchers.h"

namespace app {
namespace {

using app_test::ParseFile;
using base::StatusCode;
using pipeline::AppState;
using pipeline::RunMode;
using platform::MessageIcon;
using test_support::IsOk;
using test_support::RecordingMessages;
using test_support::StatusIs;
using Box = RecordingMessages::Box;

// Runs list-file builds against in-memory fakes and checks the exit status, the message boxes, the
// set fields in AppState and the tables written under /cwd. Tests either put files into fake_ and
// call Run with a command line, or call RunListFileBatch directly with a fresh FakeServices and
// AppState for each case, which must set the mode themselves. The lists are read by position:
// title, path and description for a document, two lines starting with # for the set, and an empty
// line in a title's place as the end. A test that runs twice clears fake_.messages in between, so
// that it counts only the second run's boxes.
class ListFileRunTest : public app_test::StartFixture {};

TEST_F(ListFileRunTest, BuildsItsEntriesAndItsDocumentSet) {
  fake_.files.PutFile("start.txt", "Getting started\n");
  fake_.files.PutFile("ref.txt", "Reference\n");
  // The first empty line after ref.txt is that document's description; the second stands where a
  // title would and ends the list. Appendix is therefore never reached, or its missing.txt would
  // stop the run.
  fake_.files.PutFile("list.lst",
                      "#Manuals\r\n#Two manuals\r\nGetting started\r\nstart.txt\r\nFirst steps\r\n"
                      "Reference\r\nref.txt\r\n\r\n\r\nAppendix\r\nmissing.txt\r\n");
  fake_.clock.set_now({2000, 7, 15, 13, 5, 9});
  EXPECT_EQ(Run("-f list.lst"), 0);
  EXPECT_TRUE(state_.doc_set_active);
  EXPECT_EQ(state_.doc_set_name, "Manuals");
  EXPECT_EQ(state_.doc_set_desc, "Two manuals");
  // The first fourteen digits are the fake clock's local date and time, 2000-07-15 13:05:09, which
  // is why the clock is set before the run.
  EXPECT_EQ(state_.doc_set_id, "20000715130509999");
  EXPECT_EQ(Outputs(),
            (std::vector<std::string>{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD", "/cwd/DOCSET.CVD"}));
  const tables::Table docs = ParseFile(fake_.files, "/cwd/DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 3u);  // two documents and the set
  // Record 1 is Reference, whose description line is empty: the table holds a placeholder text
  // instead, in the ANSI code page.
  EXPECT_EQ(app_test::TextField(docs, 1, "DOC_DESC"), fake_.services().code_page.ToAnsi("<없음>"));
  EXPECT_EQ(ParseFile(fake_.files, "/cwd/DOCSET.CVD").records.size(), 2u);
}

TEST_F(ListFileRunTest, DocumentSetComesFromTheLastPairOnly) {
  struct Case {
    std::string name;
    std::string list;
    bool active;
    std::string set_name;
    std::string set_desc;
  };
  // In the second case the later pair replaces First and One. Its second line is taken by position
  // and loses its first character whatever that is, so xTwo gives Two.
  const Case cases[] = {
      {"no set lines", "A\r\na.txt\r\nd\r\n", false, "", ""},
      {"a pair before and one after the entries",
       "#First\r\n#One\r\nA\r\na.txt\r\nd\r\n#Second\r\nxTwo\r\n", true, "Second", "Two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeServices fake;
    fake.files.PutFile("a.txt", "Hello\n");
    fake.files.PutFile("list.lst", c.list);
    AppState state;
    state.mode = RunMode::kListFile;
    ASSERT_THAT(RunListFileBatch("list.lst", state, fake.services()), IsOk());
    EXPECT_EQ(state.doc_set_active, c.active);
    EXPECT_EQ(state.doc_set_name, c.set_name);
    EXPECT_EQ(state.doc_set_desc, c.set_desc);
    EXPECT_TRUE(fake.files.HasFile("/cwd/DOCS.CVD"));
    // Without a set pair the documents are still built, but no set table is written.
    EXPECT_EQ(fake.files.HasFile("/cwd/DOCSET.CVD"), c.active);
  }
}

TEST_F(ListFileRunTest, ProblemsStopTheRunBeforeAnythingIsTouched) {
  struct Case {
    std::string name;
    std::string list;
    Box box;
  };
  const Box bad_set{"문서 묶음 정보가 잘못되었습니다.", "에러 발생", MessageIcon::kWarning};
  // A document is looked up even when the list ends before its description. A set pair needs both
  // lines, and each needs text after its first character: "#" leaves nothing and "#   " only
  // spaces, which counts as empty. When two problems are present, the one met first in the list is
  // reported, and the run ends with a single box.
  const Case cases[] = {
      {"missing document",
       "A\r\na.txt\r\nd\r\nB\r\nmissing.txt\r\ne\r\n",
       {"missing.txt", "File Not Found!", MessageIcon::kWarning}},
      {"missing document in a cut-short last entry",
       "A\r\na.txt\r\nd\r\nB\r\nmissing.txt",
       {"missing.txt", "File Not Found!", MessageIcon::kWarning}},
      {"set line is the last line", "A\r\na.txt\r\nd\r\n#Name", bad_set},
      {"set name of spaces", "#   \r\n#Desc\r\nA\r\na.txt\r\nd\r\n", bad_set},
      {"set description of one character", "#Name\r\n#\r\nA\r\na.txt\r\nd\r\n", bad_set},
      {"bad set after a missing document",
       "A\r\nmissing.txt\r\nd\r\n#\r\n",
       {"missing.txt", "File Not Found!", MessageIcon::kWarning}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::FakeServices fake;
    fake.files.PutFile("a.txt", "Hello\n");
    fake.files.PutFile("list.lst", c.list);
    // A table from an earlier build is in place, so the checks below can tell a run that stopped
    // in time from one that had already removed or overwritten its output.
    fake.files.PutFile("/cwd/DOCPARTS.CVD", "an older table");
    AppState state;
    state.mode = RunMode::kListFile;
    EXPECT_THAT(RunListFileBatch("list.lst", state, fake.services()),
                StatusIs(StatusCode::kFailed));
    EXPECT_EQ(fake.messages.boxes(), std::vector<Box>{c.box});
    EXPECT_EQ(fake.files.GetFile("/cwd/DOCPARTS.CVD"), test_support::ToBytes("an older table"));
    EXPECT_FALSE(fake.files.HasFile("/cwd/DOCS.CVD"));
  }
}

TEST_F(ListFileRunTest, AMissingListFileIsReportedVerbatim) {
  // Only one space after -f is dropped. The second space and the quotes stay part of the name, so
  // the existing name inside the quotes would not be matched either.
  EXPECT_EQ(Run("-f  \"list.lst\""), 1);
  EXPECT_EQ(fake_.messages.boxes(),
            (std::vector<Box>{{" \"list.lst\"", "File Not Found!", MessageIcon::kWarning}}));
}

TEST_F(ListFileRunTest, ListFileInTheAnsiCodePage) {
  fake_.files.PutFile("문서.txt", "Hello\n");
  // "#묶음", "#설명", "제목", "문서.txt", "" in CP949.
  fake_.files.PutFile("list.lst",
                      test_support::Hex("23 B9 AD C0 BD 0D 0A 23 BC B3 B8 ED 0D 0A"
                                        "C1 A6 B8 F1 0D 0A B9 AE BC AD 2E 74 78 74 0D 0A 0D 0A"));
  EXPECT_EQ(Run("-f list.lst"), 0) << fake_.messages.boxes().size();
  // The names in the state are UTF-8, converted from the list's CP949 bytes, whereas the table
  // below stores its text in the ANSI code page.
  EXPECT_EQ(state_.doc_set_name, "묶음");
  EXPECT_EQ(state_.doc_set_desc, "설명");
  const tables::Table docs = ParseFile(fake_.files, "/cwd/DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 2u);
  EXPECT_EQ(app_test::TextField(docs, 0, "DOC_NAME"), fake_.services().code_page.ToAnsi("제목"));
}

TEST_F(ListFileRunTest, ALinuxListFileWithLfLineEndsBuilds) {
  fake_.files.PutFile("a.txt", "Hello\n");
  // The empty fifth line is the description of a.txt and the empty sixth ends the list, so the
  // last line is not taken as the title of an unfinished entry.
  fake_.files.PutFile("list.lst", "#Set\n#Notes\nA\na.txt\n\n\nignored\n");
  EXPECT_EQ(Run("-f list.lst"), 0);
  EXPECT_EQ(state_.doc_set_name, "Set");
  EXPECT_EQ(ParseFile(fake_.files, "/cwd/DOCS.CVD").records.size(), 2u);  // the document, the set
}

TEST_F(ListFileRunTest, AListNotInUtf8SaysWhereItStoppedBeingUtf8) {
  // Line 5 holds a path in UTF-8, but line 6 holds a stray byte: the whole list is read in CP949,
  // and the path is not found.
  fake_.files.PutFile("메모.txt", "Hello\n");
  fake_.files.PutFile("list.lst", "A\r\na.txt\r\nd\r\nB\r\n메모.txt\r\nd\xFF\r\n");
  fake_.files.PutFile("a.txt", "Hello\n");
  EXPECT_EQ(Run("-f list.lst"), 1);
  ASSERT_EQ(fake_.messages.boxes().size(), 1u);
  const Box& box = fake_.messages.boxes()[0];
  EXPECT_EQ(box.title, "File Not Found!");
  EXPECT_EQ(box.text, fake_.services().code_page.FromAnsi("메모.txt") +
                          "\r\n(목록 파일이 UTF-8이 아니어서 CP949 코드 페이지로 읽었습니다: 6번째 "
                          "줄의 2번째 바이트가 UTF-8이 아닙니다.)");
  EXPECT_TRUE(Outputs().empty());

  fake_.messages = {};
  // The description line holds nothing after its #, so the set is rejected; the code page note is
  // added to that message too. The rfind from position 0 is a test for a prefix.
  fake_.files.PutFile("list.lst", "#\xFF\r\n#\r\n");
  EXPECT_EQ(Run("-f list.lst"), 1);
  ASSERT_EQ(fake_.messages.boxes().size(), 1u);
  EXPECT_EQ(fake_.messages.boxes()[0].text.rfind("문서 묶음 정보가 잘못되었습니다.\r\n(목록 파일이 "
                                                 "UTF-8이 아니어서",
                                                 0),
            0u);
}

TEST_F(ListFileRunTest, ALineTooLongStopsTheRunNamingTheLine) {
  fake_.files.PutFile("a.txt", "Hello\n");
  // The fifth line is one byte over the limit. The run stops on its length, with a stop icon, and
  // not with the File Not Found warning that such a path would otherwise give.
  fake_.files.PutFile("list.lst", "A\r\na.txt\r\nd\r\nB\r\n" +
                                      std::string(list_file::kMaxLineBytes + 1, 'p') + "\r\nd\r\n");
  EXPECT_EQ(Run("-f list.lst"), 1);
  EXPECT_EQ(
      fake_.messages.boxes(),
      (std::vector<Box>{{"목록 파일 list.lst의 5번째 줄이 너무 깁니다. 한 줄은 65536바이트까지 "
                         "쓸 수 있습니다.",
                         "에러 발생", MessageIcon::kStop}}));
  EXPECT_TRUE(Outputs().empty());

  // After the end of the list, a long line is never read.
  fake_.messages = {};
  // The empty fourth line ends the list, so the text after it, four times the limit and without a
  // line end, must not count as an error.
  fake_.files.PutFile("list.lst",
                      "A\r\na.txt\r\nd\r\n\r\n" + std::string(list_file::kMaxLineBytes * 4, 'p'));
  EXPECT_EQ(Run("-f list.lst"), 0);
  EXPECT_TRUE(fake_.messages.boxes().empty());
}

TEST_F(ListFileRunTest, PathsFromTheListAreShownWithControlsEscaped) {
  fake_.files.PutFile("list.lst", "A\r\nC:\\x\x1B[2J\x07.txt\r\nd\r\n");
  EXPECT_EQ(Run("-f list.lst"), 1);
  // Each control byte becomes \x and two hex digits, so the escape and bell bytes cannot act on a
  // terminal. The path's own backslash is not doubled.
  EXPECT_EQ(
      fake_.messages.boxes(),
      (std::vector<Box>{{"C:\\x\\x1B[2J\\x07.txt", "File Not Found!", MessageIcon::kWarning}}));
}

TEST_F(ListFileRunTest, AnUnreadableListFileIsReportedWithItsReason) {
  fake_.files.PutFile("list.lst", "A\r\na.txt\r\nd\r\n");
  // The list exists but reading it fails, which must give a message of its own and not the one for
  // a missing file.
  fake_.faulty_files.FailOn(test_support::FileCall::kRead, "list.lst");
  EXPECT_EQ(Run("-f list.lst"), 1);
  ASSERT_EQ(fake_.messages.boxes().size(), 1u);
  EXPECT_EQ(fake_.messages.boxes()[0].text.rfind("목록 파일을 읽을 수 없습니다: ", 0), 0u);
  EXPECT_NE(fake_.messages.boxes()[0].text.find("list.lst"), std::string::npos);
}

TEST_F(ListFileRunTest, TooManyEntriesBuildNothing) {
  fake_.files.PutFile("a.txt", "Hello\n");
  std::string list;
  // The bound is inclusive, so the list holds one entry more than kMaxEntries. Repeating a.txt
  // keeps each path valid, which leaves the count as the only reason to stop.
  for (std::size_t i = 0; i <= kMaxEntries; ++i) list += "T\r\na.txt\r\nd\r\n";
  fake_.files.PutFile("list.lst", list);
  EXPECT_EQ(Run("-f list.lst"), 1);
  ASSERT_EQ(fake_.messages.boxes().size(), 1u);
  EXPECT_NE(fake_.messages.boxes()[0].text.find("32767"), std::string::npos);
  EXPECT_TRUE(Outputs().empty());
}

// Set pairs count toward the list's entry limit: a list of nothing but set pairs stops there.
TEST_F(ListFileRunTest, TooManySetPairsBuildNothing) {
  fake_.files.PutFile("a.txt", "Hello\n");
  std::string list = "T\r\na.txt\r\nd\r\n";
  // The pairs alone exceed the limit by one. Each one counts, although only the last would be
  // kept, and the message speaks of set information instead of entries.
  for (std::size_t i = 0; i <= kMaxEntries; ++i) list += "#S\r\n#D\r\n";
  fake_.files.PutFile("list.lst", list);
  EXPECT_EQ(Run("-f list.lst"), 1);
  EXPECT_EQ(fake_.messages.boxes(),
            (std::vector<Box>{{"목록 파일에 문서 묶음 정보가 너무 많습니다. 한 번에 32767개까지 쓸 "
                               "수 있습니다.",
                               platform::kErrorTitle, MessageIcon::kStop}}));
  EXPECT_TRUE(Outputs().empty());
}

}  // namespace
}  // namespace app
