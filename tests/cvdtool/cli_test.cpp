// cvdtool's command line: the three commands run as a user runs them, on tables that the
// project's own build wrote and on files that are no tables at all.

#include "cvdtool/cli.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cvdtool/table_files.h"
#include "tests/support/fakes.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table_checks.h"
#include "version.h"

namespace cvdtool {
namespace {

namespace fs = std::filesystem;
using namespace cvdtool_test;
using test_support::ScratchDir;

// Calls cvdtool's Run inside the test process and checks the exit code and the text of both
// streams. The fixture supplies an ANSI code page, the system's file system and two scratch
// directories, so the commands work on real files. The central test goes full circle: it builds
// tables from sample documents, verifies and dumps them, then extracts them and compares the
// result with the source. The others cover the dump's form, the help and version texts, and bad
// input.
class CliTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::CodePage> code_page_ = test_support::MakeAnsiCodePage();
  std::unique_ptr<platform::FileSystem> files_ = test_support::MakeSystemFileSystem();
  ScratchDir tables_;
  ScratchDir out_;

  // The texts are replaced, not appended to, so a string used for several calls holds the last
  // run's output. The call inside is qualified because a plain Run would find this member.
  int Run(const Strings& args, std::string* out_text = nullptr, std::string* err_text = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    const int rc = cvdtool::Run(args, out, err, *code_page_, *files_);
    if (out_text) *out_text = out.str();
    if (err_text) *err_text = err.str();
    return rc;
  }

  // The samples differ in what the conversion must handle: a short text with LF, Korean text in
  // the ANSI code page with CRLF, 25,000 LF lines with an unfinished last line, and 12,000 CRLF
  // lines.
  std::vector<Document> SampleDocuments() const {
    return {
        {"Memo", "Hi\n"},
        {"봄날", code_page_->ToAnsi("봄날의 산책\r\n짧은 수필\r\n")},
        {"Long", Lines(25'000, "\n") + "no newline at the end"},
        {"Crlf", Lines(12'000, "\r\n")},
    };
  }
};

TEST_F(CliTest, BuiltTablesVerifyAndExtractBack) {
  // Runs all four combinations of compression and document set, each in its own directories, so no
  // table or extracted file is left over from another.
  for (const bool compress : {false, true}) {
    for (const bool doc_set : {false, true}) {
      SCOPED_TRACE(std::string(compress ? "compressed" : "plain") + (doc_set ? ", set" : ""));
      ScratchDir dir;
      ScratchDir out;
      const auto documents = SampleDocuments();
      BuildInto(dir.path(), documents, compress, doc_set, *code_page_);

      std::string text;
      EXPECT_EQ(Run({"verify", dir.path()}, &text), kExitOk) << text;
      EXPECT_NE(text.find("ok: 4 documents"), std::string::npos) << text;

      // DOCS.CVD comes last on purpose for the check below: text then holds that dump, where the
      // Korean title is looked for.
      for (const char* table : {"DOCPARTS.CVD", "DOCS.CVD"}) {
        EXPECT_EQ(Run({"dump", dir / table}, &text), kExitOk);
      }
      EXPECT_NE(text.find("봄날"), std::string::npos) << text;  // decoded from CP949

      ASSERT_EQ(Run({"extract", dir.path(), out.path()}, &text), kExitOk) << text;
      for (const Document& doc : documents) {
        SCOPED_TRACE(doc.title);
        // The extracted file takes the document's title as its name. Without options the text
        // comes back in its converted form, not as it was given.
        EXPECT_EQ(AsString(ReadFile(out / doc.title)), Converted(doc.text));
      }
      ScratchDir lf;
      // With --lf and --utf8 the extract undoes the conversion: the Korean sample returns as UTF-8
      // with \n where its source had \r\n.
      ASSERT_EQ(Run({"extract", "--lf", "--utf8", dir.path(), lf.path()}), kExitOk);
      EXPECT_EQ(AsString(ReadFile(lf / "봄날")), "봄날의 산책\n짧은 수필\n");
      // The source already had LF ends and no newline at its end, so it must return byte for byte,
      // with no newline added.
      EXPECT_EQ(AsString(ReadFile(lf / "Long")), documents[2].text);
      EXPECT_EQ(AsString(ReadFile(lf / "Memo")), "Hi\n");  // the closing zero byte is dropped
    }
  }
}

TEST_F(CliTest, DumpShowsBinaryAsLengthAndPreview) {
  std::string text;
  const std::string path = tables_.path() + "/DOCPARTS.CVD";
  WriteFile(path, test_support::ReadTestData("docparts_hi/expected/DOCPARTS.CVD"));
  ASSERT_EQ(Run({"dump", path}, &text), kExitOk);
  // The four bytes are H, i, the carriage return that ends the line and a closing zero; the
  // preview writes the last two as escapes.
  EXPECT_NE(text.find("4 bytes \"Hi\\r\\0\""), std::string::npos) << text;
  ASSERT_EQ(Run({"dump", "--json", path}, &text), kExitOk);
  const auto doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["records"][0]["fields"]["PART_DATA"]["length"], 4);
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    std::string out;
    EXPECT_EQ(Run({option}, &out), kExitOk);
    EXPECT_EQ(out.rfind("usage: cvdtool dump", 0), 0u) << out;
  }
  std::string out;
  std::string err;
  EXPECT_EQ(Run({"--version"}, &out, &err), kExitOk);
  EXPECT_EQ(out, std::string("cvdtool (Marvok) ") + marvok::kVersion + "\n");
  // The version text must not spill onto standard error, where a caller that reads only standard
  // output would miss it.
  EXPECT_EQ(err, "");
}

TEST_F(CliTest, BadFilesExitWithOneAndUsageErrorsWithTwo) {
  std::string err;
  const std::string garbage = tables_ / "GARBAGE.CVD";
  // These 18 bytes are fewer than the 20 of the table name that opens a table, so the reader has
  // to give up at offset 0.
  WriteFile(garbage, test_support::ToBytes("not a table at all"));
  EXPECT_EQ(Run({"dump", garbage}, nullptr, &err), kExitProblem);
  EXPECT_NE(err.find("offset 0: expected a 20-byte table name"), std::string::npos) << err;
  EXPECT_EQ(Run({"dump", tables_ / "MISSING.CVD"}, nullptr, &err), kExitProblem);
  EXPECT_EQ(Run({"dump", tables_.path()}, nullptr, &err), kExitProblem);  // a directory
  EXPECT_NE(err.find("파일을 읽을 수 없습니다: " + tables_.path() + " (일반 파일이 아닙니다)"),
            std::string::npos)
      << err;
  // Each list is wrong in its form: no command, an unknown command, a missing argument or an
  // unknown option. The --xml case names a file that exists, so the option alone is at fault.
  for (const Strings& args : std::vector<Strings>{{},
                                                  {"frobnicate"},
                                                  {"dump"},
                                                  {"dump", "--xml", garbage},
                                                  {"verify"},
                                                  {"extract", tables_.path()}}) {
    EXPECT_EQ(Run(args, nullptr, &err), kExitUsage);
    EXPECT_NE(err.find("usage:"), std::string::npos);
  }
  // Here err stands in the place of the output text, so it receives standard output, which is
  // where verify lists what it found.
  EXPECT_EQ(Run({"verify", tables_.path()}, &err), kExitProblem);  // no tables at all
  EXPECT_NE(err.find("DOCPARTS.CVD: missing"), std::string::npos) << err;
  std::string out;
  EXPECT_EQ(Run({"extract", tables_.path(), out_.path()}, &out), kExitProblem);
  // An exact match: on an empty folder, standard output carries the summary line and nothing else.
  EXPECT_EQ(out, "0 documents written to " + out_.path() + ", 2 problems\n");
}

}  // namespace
}  // namespace cvdtool
