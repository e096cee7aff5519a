// The CommandLine run, started as a user starts it: triples in, tables in the current directory,
// the exit status out.

#include "app/command_line_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/start_fixture.h"
#include "tests/support/fakes.h"

namespace app {
namespace {

using app_test::ParseFile;
using app_test::TextField;
using pipeline::RunMode;
using platform::MessageIcon;
using test_support::RecordingMessages;
using Box = RecordingMessages::Box;

class CommandLineRunTest : public app_test::StartFixture {};

TEST_F(CommandLineRunTest, BuildsIntoTheCurrentDirectory) {
  fake_.files.PutFile("a.txt", "Hello\n");
  fake_.files.PutFile("b.txt", "World\n");
  // The slashes give seven parts: two full triples and a lone "extra", which is dropped. The empty
  // part after a.txt is Memo's description, stored as the placeholder <없음>.
  EXPECT_EQ(Run("Memo/a.txt//Report/b.txt/Monthly figures/extra"), 0);
  EXPECT_EQ(state_.mode, RunMode::kCommandLine);
  // No set was named, so there is no DOCSET.CVD.
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD"}));
  const tables::Table docs = ParseFile(fake_.files, "/cwd/DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 2u);
  EXPECT_EQ(TextField(docs, 0, "DOC_NAME"), "Memo");
  EXPECT_EQ(TextField(docs, 0, "DOC_DESC"), fake_.services().code_page.ToAnsi("<없음>"));
  EXPECT_EQ(TextField(docs, 1, "DOC_DESC"), "Monthly figures");
  // A successful run is silent: it starts no program, shows no status text or message box, and
  // opens no window.
  EXPECT_TRUE(fake_.launcher.starts().empty());
  EXPECT_TRUE(fake_.status.texts().empty());
  EXPECT_TRUE(fake_.messages.boxes().empty());
  EXPECT_EQ(windows_, 0);
}

TEST_F(CommandLineRunTest, AMissingDocumentBuildsNothing) {
  fake_.files.PutFile("a.txt", "Hello\n");
  // The older table shows that a failed run neither replaces nor deletes what was there before.
  fake_.files.PutFile("/cwd/DOCS.CVD", "an older table");
  // Only the second of three triples names a missing file, yet the whole run fails, with one
  // message box and no table for A or C.
  EXPECT_EQ(Run("A/a.txt/d/B/missing.txt/e/C/a.txt/f"), 1);
  EXPECT_EQ(fake_.messages.boxes(),
            (std::vector<Box>{{"missing.txt", "File not found!", MessageIcon::kNone}}));
  EXPECT_EQ(Outputs(), std::vector<std::string>{"/cwd/DOCS.CVD"});
  EXPECT_EQ(fake_.files.GetFile("/cwd/DOCS.CVD"), test_support::ToBytes("an older table"));
}

TEST_F(CommandLineRunTest, TheFilesFormTitlesFilesByTheirNames) {
  fake_.files.PutFile("docs/a.txt", "Hello\n");
  fake_.files.PutFile("b.txt", "World\n");
  fake_.files.PutFile("notes", "Notes\n");
  fake_.files.AddDirectory("/cwd/out");
  fake_.settings.Put("Option", "OmitExtension", "True");
  EXPECT_EQ(RunWords({"--files", "docs/a.txt", "--title", "봄", "--description", "짧은 글", "b.txt",
                      "notes", "-o", "/cwd/out", "--set", "묶음", "설명"}),
            0)
      << err_.str();
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"/cwd/out/DOCPARTS.CVD", "/cwd/out/DOCS.CVD",
                                                 "/cwd/out/DOCSET.CVD"}));
  const tables::Table docs = ParseFile(fake_.files, "/cwd/out/DOCS.CVD");
  // The set takes a record of its own after the documents, so its name is checked at index 3.
  ASSERT_EQ(docs.records.size(), 4u);  // three documents and the set
  const platform::CodePage& code_page = fake_.services().code_page;
  // Both the folder and the extension are dropped from docs/a.txt.
  EXPECT_EQ(TextField(docs, 0, "DOC_NAME"), "a");
  EXPECT_EQ(TextField(docs, 0, "DOC_DESC"), code_page.ToAnsi("<없음>"));
  EXPECT_EQ(TextField(docs, 1, "DOC_NAME"), code_page.ToAnsi("봄"));
  EXPECT_EQ(TextField(docs, 1, "DOC_DESC"), code_page.ToAnsi("짧은 글"));
  EXPECT_EQ(TextField(docs, 2, "DOC_NAME"), "notes");
  EXPECT_EQ(TextField(docs, 3, "DOC_NAME"), code_page.ToAnsi("묶음"));
  // DOCSET.CVD holds one record for each of the three documents, none for the set itself.
  EXPECT_EQ(ParseFile(fake_.files, "/cwd/out/DOCSET.CVD").records.size(), 3u);
  EXPECT_EQ(state_.doc_set_name, "묶음");
  EXPECT_EQ(state_.doc_set_desc, "설명");

  // Without OmitExtension the title keeps it.
  fake_.settings.Put("Option", "OmitExtension", "False");
  // Without -o the tables go to the current directory again, and the folder is still left out of
  // the title.
  EXPECT_EQ(RunWords({"--files", "docs/a.txt"}), 0) << err_.str();
  EXPECT_EQ(TextField(ParseFile(fake_.files, "/cwd/DOCS.CVD"), 0, "DOC_NAME"), "a.txt");
}

TEST_F(CommandLineRunTest, OptionsOfARunAreNeverStored) {
  fake_.files.PutFile("a.txt", "Hello\n");
  // --no-convert-utf8 has to stay last, because the check after the loop reads the state that the
  // final run left.
  for (const char* option : {"--compress", "--no-convert-utf8"}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(RunWords({option, "--files", "a.txt"}), 0) << err_.str();
    // Both settings are checked after each run: a stored --compress would change the first, and a
    // stored --no-convert-utf8 would give the second a value.
    EXPECT_EQ(fake_.settings.Get("Option", "Compress"), "False");
    EXPECT_FALSE(fake_.settings.Get("Option", "ConvertUtf8").has_value());
  }
  EXPECT_FALSE(state_.convert_utf8);  // the last run's override, for that run
}

TEST_F(CommandLineRunTest, TheFilesFormChecksEveryFileAndTheFolderFirst) {
  fake_.files.PutFile("a.txt", "Hello\n");
  // The file that exists comes first, so a run that wrote tables before checking the later names
  // would leave output for the last check to find.
  EXPECT_EQ(RunWords({"--files", "a.txt", "missing.txt"}), 1);
  EXPECT_EQ(fake_.messages.boxes(),
            (std::vector<Box>{{"missing.txt", "File not found!", MessageIcon::kNone}}));
  // Here a.txt exists, so the folder alone stops the run. It counts as a usage error: status 2 and
  // a line on the error stream, where a missing document gives status 1 and a message box.
  EXPECT_EQ(RunWords({"-o", "nowhere", "A/a.txt/d"}), 2);
  EXPECT_EQ(err_.str(), "marvok: 출력 폴더가 없습니다: nowhere (자세한 내용은 marvok --help)\n");
  // Covers both failed runs, since neither may leave a table.
  EXPECT_TRUE(Outputs().empty());
}

}  // namespace
}  // namespace app
